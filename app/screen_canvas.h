#pragma once
// The build's canvas over the graphics layer: each ink in its VGA colour.

#include "field/build_canvas.h"

namespace app {

class ScreenCanvas : public field::BuildCanvas {
 public:
  void SetColor(field::Ink ink) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void PutPixel(int x, int y, field::Ink ink) override;
};

// The colour an ink is drawn in.
int InkColour(field::Ink ink);

}  // namespace app
