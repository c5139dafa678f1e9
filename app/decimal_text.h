#pragma once
// A 16-bit value as the program shows it: shortest decimal, minus sign when
// negative. Held in place, so drawing a number allocates nothing.

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace app {

class DecimalText {
 public:
  explicit DecimalText(int16_t value) {
    const auto end = std::to_chars(buf_.data(), buf_.data() + buf_.size(), value).ptr;
    size_ = static_cast<std::size_t>(end - buf_.data());
  }
  std::string_view view() const { return {buf_.data(), size_}; }

 private:
  std::array<char, 6> buf_{};  // "-32768"
  std::size_t size_ = 0;
};

}  // namespace app
