#pragma once
// The field model's whole state: the charges, the points the last build
// traced and what one build leaves for the next, under the names the program
// uses for them. One object for the run; `ResetField` puts all of it back to
// program start with one assignment.

#include <cstdint>

#include "field/charge_table.h"
#include "field/near_index.h"

namespace field {

struct Offset {
  int8_t x = 0, y = 0;
  bool operator==(const Offset&) const = default;
};

struct FieldState {
  ChargeSlots ChargeTable;
  int16_t NextSlot = 1;  // first free slot: the number of charges plus one
  DrawnPointList DrawnPoints;
  int16_t NextDrawn = 1;  // next free entry of DrawnPoints

  int16_t TargetPotential = 0;
  int16_t LastBuildSlot = 0;  // NextSlot of the previous build; 0 before the first
  Offset StepOffset;          // the tracer's last accepted move; outlives traces and builds

  // The current build's stored points by pixel, for the scan's near test.
  DrawnPointIndex drawn_index;

  bool operator==(const FieldState&) const = default;
};

FieldState& State();
inline void ResetField() { State() = FieldState{}; }

}  // namespace field
