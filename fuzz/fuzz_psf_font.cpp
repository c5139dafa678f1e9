// Console fonts as the 8x8 font tool reads them (PSF1 and PSF2, after gzip).
// Any bytes are read or refused, with a reason, without a fault. A font that
// is read, written again as PSF2 with its Unicode table, reads back the same:
// this holds the two readers and their tables to one meaning.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "fuzz/property.h"
#include "tools/psf_font.h"

namespace {

using fuzz::Require;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutUtf8(std::vector<uint8_t>& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<uint8_t>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<uint8_t>(0xC0 | (c >> 6)));
    out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<uint8_t>(0xE0 | (c >> 12)));
    out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<uint8_t>(0xF0 | (c >> 18)));
    out.push_back(static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  }
}

// PSF2 lists a character under every glyph it names; the map keeps the
// first, so listing each under its first glyph alone keeps the meaning.
std::vector<uint8_t> WritePsf2(const tools::PsfFont& font) {
  std::vector<uint8_t> out = {0x72, 0xB5, 0x4A, 0x86};
  PutLe32(out, 0);   // version
  PutLe32(out, 32);  // header size
  PutLe32(out, 1);   // has a Unicode table
  PutLe32(out, static_cast<uint32_t>(font.glyphs.size()));
  PutLe32(out, static_cast<uint32_t>(font.height * font.row_bytes));
  PutLe32(out, static_cast<uint32_t>(font.height));
  PutLe32(out, static_cast<uint32_t>(font.width));
  for (const auto& glyph : font.glyphs) out.insert(out.end(), glyph.begin(), glyph.end());
  std::vector<std::vector<char32_t>> codes(font.glyphs.size());
  for (const auto& [code, glyph] : font.unicode) {
    // UTF-8 cannot carry these; only a PSF1 table can name them.
    if (!IsSurrogate(code)) codes[static_cast<size_t>(glyph)].push_back(code);
  }
  for (const auto& list : codes) {
    for (const char32_t c : list) PutUtf8(out, c);
    out.push_back(0xFF);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto font = tools::ParsePsf(std::span<const uint8_t>(data, size), error);
  if (!font) {
    Require(!error.empty(), "a refusal gives its reason");
    return 0;
  }

  Require(font->width > 0 && font->height > 0 && font->row_bytes == (font->width + 7) / 8,
          "glyph rows are whole bytes of the width");
  Require(!font->glyphs.empty(), "a font has glyphs");
  const size_t glyph_size = static_cast<size_t>(font->height) * font->row_bytes;
  for (const auto& glyph : font->glyphs) {
    Require(glyph.size() == glyph_size, "every glyph has height rows");
  }
  for (const auto& [code, glyph] : font->unicode) {
    Require(code <= 0x10FFFF, "characters are Unicode code points");
    Require(glyph >= 0 && static_cast<size_t>(glyph) < font->glyphs.size(),
            "the Unicode table names glyphs of the font");
  }

  const std::vector<uint8_t> written = WritePsf2(*font);
  std::string again_error;
  const auto again = tools::ParsePsf(written, again_error);
  Require(again.has_value(), "the font written as PSF2 reads back");
  Require(again->width == font->width && again->height == font->height &&
              again->row_bytes == font->row_bytes && again->glyphs == font->glyphs,
          "the glyphs read back the same");
  auto expected = font->unicode;
  std::erase_if(expected, [](const auto& entry) { return IsSurrogate(entry.first); });
  Require(again->unicode == expected, "the Unicode table reads back the same");
  return 0;
}
