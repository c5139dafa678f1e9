/*
 * Draws a charge as a ring filled by its sign and can capture that ring as pixels. The labelled
 * glyph and the picture share one ring routine, so a change to it shows in both. The picture is
 * read back from the drawn screen, not computed.
 */
#include "app/charge_glyph.h"

#include <algorithm>

#include "app/decimal_text.h"
#include "gfx/graphics.h"

namespace app {

void DrawChargeRing(int16_t value, int16_t x, int16_t y) {
  gfx::SetColor(gfx::kLightCyan);
  gfx::Circle(x, y, kGlyphRadius);
  gfx::SetFillStyle(gfx::kSolidFill, value >= 0 ? gfx::kLightMagenta : gfx::kLightBlue);
  // Stops at any light cyan already there: another glyph's ring or label.
  gfx::FloodFill(x, y, gfx::kLightCyan);
}

void DrawChargeGlyph(int16_t value, int16_t x, int16_t y) {
  DrawChargeRing(value, x, y);
  // In the light cyan of the ring.
  gfx::OutTextXY(x, static_cast<int16_t>(y - kLabelRise), DecimalText(value).view());
}

GlyphPicture ChargeGlyphPicture(int16_t value) {
  const gfx::OffscreenDrawing offscreen;
  constexpr int16_t kX = gfx::kScreenWidth / 2, kY = gfx::kScreenHeight / 2;
  DrawChargeRing(value, kX, kY);
  const gfx::Framebuffer& screen = gfx::Screen();
  // The bounds start inverted, so the first non-black pixel sets all four.
  int left = gfx::kScreenWidth, right = -1, top = gfx::kScreenHeight, bottom = -1;
  for (int y = 0; y < gfx::kScreenHeight; ++y) {
    for (int x = 0; x < gfx::kScreenWidth; ++x) {
      if (screen.At(x, y) == gfx::kBlack) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Both bounds are inclusive, hence the + 1: columns 315 to 325 make a width of 11.
  GlyphPicture picture{right - left + 1, bottom - top + 1, {}};
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) picture.pixels.push_back(screen.At(x, y));
  }
  return picture;
}

}  // namespace app
