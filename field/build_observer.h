#pragma once
// Hooks through which tests watch a build's seeds, steps and trace ends. The
// build calls them when installed and does nothing extra otherwise.

#include <cstdint>
#include <functional>

#include "field/construction.h"

namespace field {

struct TraceStep {
  int16_t step_count;  // StepCount of this step, from 1
  int weighed;         // offsets whose potential the step evaluated
  Offset offset;       // StepOffset after the step: the move it made
  int16_t x, y;        // CurrentPoint after the move
};

struct TraceEnd {
  int16_t seed_x, seed_y;
  int16_t steps;  // StepCount of the last step
  int16_t end_x, end_y;
  bool list_full;  // the last step found DrawnPoints full, which ends the build
};

struct BuildObserver {
  std::function<void(int16_t x, int16_t y)> seed;
  std::function<void(const TraceStep&)> step;
  std::function<void(const TraceEnd&)> trace_end;
};

// Not owned; nullptr removes it, and so does ResetField (a reset program
// starts unwatched).
void SetBuildObserver(const BuildObserver* observer);

}  // namespace field
