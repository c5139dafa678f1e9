#include "field/construction.h"

#include "field/build_observer.h"
#include "field/field_state.h"

namespace field {

void SetBuildObserver(const BuildObserver* observer) { State().observer = observer; }

void PaintStoredPoints(BuildCanvas& canvas) {
  const FieldState& m = State();
  // No bounds test: the points each trace stored outside the field come back too.
  for (int k = 1; k <= m.NextDrawn - 1; ++k) {
    canvas.PutPixel(m.DrawnPoints.x[k], m.DrawnPoints.y[k], Ink::kPreviousLine);
  }
}

void RepaintPreviousLines(BuildCanvas& canvas) {
  const FieldState& m = State();
  if (m.NextSlot == m.LastBuildSlot) PaintStoredPoints(canvas);
}

}  // namespace field
