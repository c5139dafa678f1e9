/*
 * Forwards the build's drawing calls to the graphics layer, with each ink turned into a colour by
 * one shared mapping.
 */
#include "app/screen_canvas.h"

#include "gfx/graphics.h"

namespace app {

int InkColour(field::Ink ink) {
  switch (ink) {
    case field::Ink::kLine:
      return gfx::kLightGreen;
    case field::Ink::kPreviousLine:
      return gfx::kLightRed;
    case field::Ink::kAxis:
      return gfx::kLightCyan;
    case field::Ink::kProgressMark:
      return gfx::kRed;
  }
  // Reached only by a value outside the cases above, since each of them returns.
  return gfx::kWhite;
}

void ScreenCanvas::SetColor(field::Ink ink) { gfx::SetColor(InkColour(ink)); }
void ScreenCanvas::Line(int x1, int y1, int x2, int y2) { gfx::Line(x1, y1, x2, y2); }
void ScreenCanvas::PutPixel(int x, int y, field::Ink ink) { gfx::PutPixel(x, y, InkColour(ink)); }

}  // namespace app
