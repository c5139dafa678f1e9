#pragma once
// The build: a scan of the field for seeds and a tracer that follows each
// line pixel by pixel, drawing it and storing every point in DrawnPoints.

#include <cstdint>

namespace field {

struct Offset {
  int8_t x = 0, y = 0;
};

extern int16_t TargetPotential;
extern int16_t LastBuildSlot;  // NextSlot of the previous build; 0 before the first
extern Offset StepOffset;      // the tracer's last accepted move; outlives traces and builds

// Light red repaint of the previous build's points when the charge count is unchanged.
void RepaintPreviousLines();
void BuildEquipotentials();

// Back to program start (for tests and a fresh run).
void ResetConstruction();

}  // namespace field
