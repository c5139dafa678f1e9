#pragma once
// How wide the stroked font sets a text, for the tests and the fuzzer that
// check the font: the program itself never measures a text.

#include <string_view>

#include "gfx/stroke_font.h"

namespace test_support {

// Width in pixels of text at size 1: the sum of its glyphs' advances.
inline int StrokeTextWidth(const gfx::StrokeFont& font, std::string_view text) {
  int width = 0;
  for (const char c : text) width += font.glyphs[static_cast<unsigned char>(c)].advance;
  return width;
}

}  // namespace test_support
