#pragma once
// The glyph of a charge: a light cyan ring filled by the charge's sign, with
// its value above. The workbench draws it; the window's and the desktop's
// icons are its picture.

#include <cstdint>
#include <vector>

namespace app {

inline constexpr int16_t kGlyphRadius = 5;
inline constexpr int16_t kLabelRise = 15;  // the value label stands this far above the centre

// Ring and fill only: light magenta for a value of 0 or more, light blue below.
void DrawChargeRing(int16_t value, int16_t x, int16_t y);
// Ring, fill and the value as text in the ring's colour.
void DrawChargeGlyph(int16_t value, int16_t x, int16_t y);

// The ring of a charge of this value drawn on its own, cut to its bounding
// box: colour indices row by row, black for the ground around it.
struct GlyphPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
GlyphPicture ChargeGlyphPicture(int16_t value);
// The charge the icons show: a positive one, as the default value places it.
inline constexpr int16_t kIconChargeValue = 30;

}  // namespace app
