#include "pc/printable.h"

#include <cstdint>

namespace pc {

namespace {

// Invisible or reordering characters: a message must show them as escapes.
bool Invisible(uint32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0xFEFF || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F);
}

// The length of the valid UTF-8 character at the start of s, 0 if none.
size_t Utf8Length(std::string_view s, uint32_t& code) {
  const auto b = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  size_t n = 0;
  uint32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, code = lead & 0x1Fu, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, code = lead & 0x0Fu, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, code = lead & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b(i) & 0x3Fu);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

void AppendHex(std::string& out, unsigned char u) {
  constexpr std::string_view kHex = "0123456789abcdef";
  out += "\\x";
  out += kHex[u >> 4];
  out += kHex[u & 15];
}

}  // namespace

std::string Printable(std::string_view text, size_t limit, bool quote_marks) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto u = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    const size_t n = u < 0x80 ? 1 : Utf8Length(text.substr(i), code);
    if (i + std::max<size_t>(n, 1) > limit) break;
    if (n == 0) {
      AppendHex(out, u);
      ++i;
    } else if (n == 1) {
      if (u < 0x20 || u == 0x7F || (quote_marks && (u == '"' || u == '\\'))) {
        AppendHex(out, u);
      } else {
        out += static_cast<char>(u);
      }
      ++i;
    } else {
      if (Invisible(code)) {
        for (size_t k = 0; k < n; ++k) AppendHex(out, static_cast<unsigned char>(text[i + k]));
      } else {
        out.append(text.substr(i, n));
      }
      i += n;
    }
  }
  if (i < text.size()) out += "...";
  return out;
}

std::string Quoted(std::string_view word) {
  // Appended piece by piece into one string, so the optimiser sees no
  // overlapping copies where there are none.
  std::string shown = Printable(word, kEchoedWordBytes, true);
  const bool cut = word.size() > kEchoedWordBytes;
  if (cut) shown.resize(shown.size() - 3);  // the dots go after the closing quote
  std::string out;
  out += '"';
  out += shown;
  out += '"';
  if (cut) {
    out += "... (";
    out += std::to_string(word.size());
    out += " bytes)";
  }
  return out;
}

}  // namespace pc
