/*
 * Cuts a link's text into the lesson's data and its pace, turns bytes into base64url and back, and
 * checks picture names. FindLessonLink leaves the data undecoded and unchecked; Base64UrlFault has
 * to pass it before DecodeBase64Url, which reports nothing itself. Behind these lie two constant
 * tables, one for each direction, and no state that changes.
 */
#include "pc/lesson_link.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "pc/printable.h"

namespace pc {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kSpace = " \t\r\n\v\f";

// Each byte's value in the alphabet; -1 for the others.
constexpr std::array<int8_t, 256> kValues = [] {
  std::array<int8_t, 256> values{};
  // Zero cannot mark a wrong character, since it is the value of 'A'.
  values.fill(-1);
  for (size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  }
  return values;
}();

// Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
int ValueOf(char c) { return kValues[static_cast<unsigned char>(c)]; }

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

LessonLinkResult NoLink(std::string why) { return {std::nullopt, std::move(why)}; }

std::string Found(std::string_view word) { return word.empty() ? "nothing" : Quoted(word); }

}  // namespace

bool HoldsLessonLink(std::string_view text) { return text.find(kLessonMark) != text.npos; }

LessonLinkResult FindLessonLink(std::string_view text) {
  const size_t first = text.find_first_not_of(kSpace);
  // A first character that is not space means there is a last one too, so the length cannot wrap.
  // Text of white space alone stays as it is and fails at the search for the mark.
  if (first != text.npos) text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  const size_t mark = text.find(kLessonMark);
  if (mark == text.npos) return NoLink("expected a link holding " + std::string(kLessonMark));
  // Only the part before the mark is searched; white space inside the data is left for
  // Base64UrlFault to name.
  if (text.substr(0, mark).find_first_of(kSpace) != text.npos) {
    return NoLink("expected a link without white space, found " + Quoted(text.substr(0, mark)) +
                  " before " + std::string(kLessonMark));
  }
  LessonLink link;
  std::string_view rest = text.substr(mark + kLessonMark.size());
  // Without '&', find gives npos and amp becomes the whole length; "QUI&pace=50" gives 3.
  const size_t amp = std::min(rest.find('&'), rest.size());
  link.data = rest.substr(0, amp);
  if (link.data.empty())
    return NoLink("the link holds no lesson after " + std::string(kLessonMark));
  if (amp < rest.size()) {
    rest.remove_prefix(amp + 1);
    constexpr std::string_view kPace = "pace=";
    const std::string_view ms = rest.substr(rest.starts_with(kPace) ? kPace.size() : 0);
    int v = 0;
    const auto [end, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), v);
    if (!rest.starts_with(kPace)) {
      return NoLink("expected &pace=MS or nothing after the lesson in the link, found " +
                    Quoted(std::string("&").append(rest)));
    }
    // from_chars takes a minus sign, hence the test of v, and stops quietly at the first character
    // that is no digit, hence the test of end: "50ms" is refused. A number too large for int shows
    // in ec.
    if (ms.empty() || ec != std::errc() || end != ms.data() + ms.size() || v < 0 ||
        v > kMaxPaceMs) {
      return NoLink("expected MS after &pace=, a whole number of milliseconds from 0 to " +
                    std::to_string(kMaxPaceMs) + ", found " + Found(ms));
    }
    link.pace_ms = v;
  }
  return {link, {}};
}

std::string EncodeBase64Url(std::string_view bytes) {
  std::string out;
  // Four characters for three bytes, rounded up: 4 bytes give (16 + 2) / 3 = 6.
  out.reserve((bytes.size() * 4 + 2) / 3);
  size_t i = 0;
  auto byte = [&bytes](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  const size_t left = bytes.size() - i;  // 0, 1 or 2
  if (left > 0) {
    // The missing bytes count as zero bits: "A" alone is 0x410000, whose top two groups of six are
    // 16 and 16, so "QQ".
    const uint32_t v = byte(i) << 16 | (left == 2 ? byte(i + 1) << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    if (left == 2) out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::string> Base64UrlFault(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (ValueOf(text[i]) < 0) {
      return "the lesson in the link is not base64url: " + Quoted(text.substr(i, 1)) +
             " at character " + std::to_string(i + 1) + " is none of A-Z, a-z, 0-9, '-' and '_'";
    }
  }
  // Five characters hold 30 bits, three bytes and a lone group of six; a rest of 2 or 3 characters
  // still makes 1 or 2 bytes.
  if (text.size() % 4 == 1) {
    return "the lesson in the link is not base64url: its " + std::to_string(text.size()) +
           " characters leave one over, which no byte makes";
  }
  return std::nullopt;
}

std::string DecodeBase64Url(std::string_view text) {
  // Made at its most and written in place, then cut: the page's library
  // appends a character to a string by a call, each a trip out to the page's
  // script and back under its exceptions.
  std::string out(text.size() / 4 * 3 + 2, '\0');
  // The size above is enough for any length: 7 characters get 7 / 4 * 3 + 2 = 5 places, and their
  // 42 bits make 5 bytes.
  size_t n = 0;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int v = ValueOf(c);
    if (v < 0) continue;
    // Old bits fall off the top unharmed, as count is never above 12. "QQ" gives 16 << 6 | 16 =
    // 1040 with count 12, and 1040 >> 4 is 65, 'A'.
    bits = bits << 6 | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out[n++] = static_cast<char>((bits >> count) & 0xFF);
    }
  }
  out.resize(n);
  return out;
}

std::string LessonLinkTo(std::string_view deflated) {
  return std::string(kLinkPage) + std::string(kLessonMark) + EncodeBase64Url(deflated);
}

bool IsPlainPictureName(std::string_view name) {
  constexpr std::string_view kPng = ".png";
  // ".png" alone has no stem and is refused.
  if (name.size() <= kPng.size()) return false;
  const std::string_view stem = name.substr(0, name.size() - kPng.size());
  for (size_t i = 0; i < kPng.size(); ++i) {
    const char c = name[stem.size() + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kPng[i]) return false;
  }
  // Dots and slashes fail here, so "a.b.png" is refused and no name can carry a folder.
  for (const char c : stem) {
    if (!IsAsciiLetterOrDigit(c) && c != '-' && c != '_') return false;
  }
  return true;
}

}  // namespace pc
