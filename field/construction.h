#pragma once
// The build: a scan of the field for seeds and a tracer that follows each
// line pixel by pixel, drawing it and storing every point in DrawnPoints.
// TargetPotential, LastBuildSlot and StepOffset are members of the field state.

#include "field/build_canvas.h"
#include "field/field_box.h"
#include "field/field_state.h"

namespace field {

// Every point of DrawnPoints in the previous lines' ink, in stored order.
void PaintStoredPoints(BuildCanvas& canvas);
// PaintStoredPoints when the charge count is unchanged since the last build.
void RepaintPreviousLines(BuildCanvas& canvas);
// The program's build: build.h over the linked arithmetic, in sums.cpp with
// the sums, which every precision's field library holds.
void BuildEquipotentials(BuildCanvas& canvas);

}  // namespace field
