#include "field/construction.h"

#include "field/arithmetic.h"
#include "field/build.h"
#include "field/build_observer.h"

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

// The program's build: its sums over the bare arithmetic.
void BuildEquipotentials(BuildCanvas& canvas) { BuildEquipotentialsOver<Arithmetic>(canvas); }

}  // namespace field
