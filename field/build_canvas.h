#pragma once
// What a build draws with. The field model knows no graphics: the app hands
// the build a canvas over the graphics layer, and tests hand it a recorder.
// The calls and their order are the picture, so the build makes exactly the
// calls it would make on the screen.

namespace field {

// The inks of a build; the canvas gives each its colour.
enum class Ink {
  kLine,          // the equipotential lines
  kPreviousLine,  // the previous build's points, repainted
  kAxis,          // the progress axes
  kProgressMark,  // the progress marks on the axes
};

class BuildCanvas {
 public:
  virtual ~BuildCanvas() = default;
  virtual void SetColor(Ink ink) = 0;
  // In the ink last set.
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  virtual void PutPixel(int x, int y, Ink ink) = 0;
};

// Draws nothing: a build for its points alone.
class NoCanvas : public BuildCanvas {
 public:
  void SetColor(Ink) override {}
  void Line(int, int, int, int) override {}
  void PutPixel(int, int, Ink) override {}
};

}  // namespace field
