#pragma once
// Interface texts are written in UTF-8 here and turned into code page 866
// bytes at compile time; only the bytes ever reach the screen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "os/cp866.h"

namespace app {

template <std::size_t N>
struct Cp866Text {
  std::array<char, N> bytes{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

// Cp866(u8"выход"): the text as code page 866 bytes. A character the code
// page does not have stops the build.
template <std::size_t N>
consteval Cp866Text<N> Cp866(const char8_t (&utf8)[N]) {
  Cp866Text<N> out;
  // The terminating zero is not part of the text.
  const bool encoded = os::EncodeCp866(std::u8string_view(utf8, N - 1), [&out](uint8_t byte) {
    out.bytes[out.size++] = static_cast<char>(byte);
  });
  if (!encoded) throw "not code page 866 text";
  return out;
}

}  // namespace app
