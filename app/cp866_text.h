#pragma once
// Interface texts are written in UTF-8 here and turned into code page 866
// bytes at compile time; only the bytes ever reach the screen.

#include <array>
#include <cstddef>
#include <string_view>

namespace app {

template <std::size_t N>
struct Cp866Text {
  std::array<char, N> bytes{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

namespace cp866_detail {

// Code page 866 byte of a code point; 0 for one the page does not hold,
// which fails the constant evaluation below.
constexpr unsigned char ByteOf(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  if (c >= U'А' && c <= U'п') return static_cast<unsigned char>(0x80 + (c - U'А'));
  if (c >= U'р' && c <= U'я') return static_cast<unsigned char>(0xE0 + (c - U'р'));
  if (c == U'Ё') return 0xF0;
  if (c == U'ё') return 0xF1;
  return 0;
}

}  // namespace cp866_detail

// Cp866(u8"выход"): the text as code page 866 bytes. Only letters of the
// page are accepted; anything else stops the build.
template <std::size_t N>
consteval Cp866Text<N> Cp866(const char8_t (&utf8)[N]) {
  Cp866Text<N> out;
  std::size_t i = 0;
  while (i + 1 < N) {  // the terminating zero is not part of the text
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
      i += 1;
    } else if ((lead & 0xE0) == 0xC0) {
      c = (char32_t{lead} & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
      i += 2;
    } else {
      throw "not a two-byte UTF-8 letter";
    }
    const unsigned char b = cp866_detail::ByteOf(c);
    if (b == 0 && c != 0) throw "not in code page 866";
    out.bytes[out.size++] = static_cast<char>(b);
  }
  return out;
}

}  // namespace app
