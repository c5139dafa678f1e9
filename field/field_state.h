#pragma once
// The field model's whole state: the charges, the points the last build
// traced and what one build leaves for the next, under the names the program
// uses for them, with the caches of the sums and the tracer and the observer
// a test installs. One object for the run; `ResetField` puts all of it back to
// program start in place.

#include <array>
#include <cstdint>
#include <memory>

#include "field/charge_table.h"
#include "field/near_index.h"

namespace field {

struct Offset {
  int8_t x = 0, y = 0;
  bool operator==(const Offset&) const = default;
};

struct BuildObserver;

// The distance from a charge by the offset's |dx|, then |dy|: it depends on
// them alone, so each is worked out the first time it is asked for. Kept as
// the double a Real6 is held as; zero marks an entry not yet known (every
// offset but (0, 0) lies at a positive distance). All zero, the table costs
// nothing until used: only the pages a build touches are ever made. It spans
// the offsets between the pixels a build weighs (x 19..621, y 39..401: one
// beyond the field's edges) and the charges the workbench places (x 26..614,
// y 46..394); other offsets are worked out each time.
struct DistanceCache {
  static constexpr int kColumns = 621 - 26 + 1, kRows = 401 - 46 + 1;
  std::array<std::array<double, kRows>, kColumns> held{};
  bool operator==(const DistanceCache&) const = default;
};

// The trace potentials a build has worked out, by pixel: its charges do not
// change while it runs, and a step weighs mostly pixels that the step before
// weighed too. A small table whose slot a pixel shares with others 128
// columns or 64 rows away; an entry counts only for the build that made it.
struct TraceMemo {
  struct Entry {
    double potential;  // the Real6, as held
    uint32_t build;    // 0: empty
    int16_t x, y;
    bool operator==(const Entry&) const = default;
  };
  std::array<Entry, 128 * 64> entries{};
  uint32_t build = 0;
  bool operator==(const TraceMemo&) const = default;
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

  DistanceCache distances;
  TraceMemo trace_memo;
  // Not owned; set by SetBuildObserver, nullptr when none watches.
  const BuildObserver* observer = nullptr;

  bool operator==(const FieldState&) const = default;
};

// Made before anything runs (every member starts as a constant), so that
// asking for it is an address the compiler knows, inline.
inline FieldState& State() {
  static constinit FieldState state;
  return state;
}
// In place: a FieldState is too large for a temporary on a small stack.
inline void ResetField() {
  FieldState& s = State();
  std::destroy_at(&s);
  std::construct_at(&s);
}
// Every distance worked out so far forgotten, as at program start (for
// benchmarks that time a cold build).
inline void ForgetDistances() {
  for (auto& column : State().distances.held) column.fill(0.0);
}

}  // namespace field
