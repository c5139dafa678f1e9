#include "field/construction.h"

#include <algorithm>
#include <cstdlib>

#include "field/build_observer.h"
#include "field/charge_table.h"
#include "field/near_index.h"
#include "field/potential.h"
#include "field/real6.h"
#include "gfx/graphics.h"

namespace field {

int16_t TargetPotential = 0;
int16_t LastBuildSlot = 0;
Offset StepOffset;

namespace {

// The scan: columns and rows of scan points, three pixels apart.
constexpr int kFirstColumn = 7, kLastColumn = 207;
constexpr int kFirstRow = 42, kLastRow = 132;
constexpr int kScanSpacing = 3;
// A scan point closer than 10 pixels in both coordinates to a stored point is skipped.
constexpr int kNearReach = 9;
// The field as the tracer sees it: points strictly inside are plotted,
// points beyond end the trace.
constexpr int kFieldLeft = 20, kFieldRight = 620, kFieldTop = 40, kFieldBottom = 400;
// The progress axes, two pixels outside the field.
constexpr int kAxisRow = 402, kAxisColumn = 18;
constexpr int kRecentlyDrawnEntries = 10;
constexpr int kClosingAfterSteps = 10;
constexpr int kMaxSteps = 10000;

const BuildObserver* g_observer = nullptr;
DrawnPointIndex g_drawn_index;

// Stores a traced point in DrawnPoints and in its index; false when the list is full.
bool StorePoint(int16_t x, int16_t y) {
  if (!AppendDrawnPoint(x, y)) return false;
  g_drawn_index.Add(x, y);
  return true;
}

// Whether (x, y) is one of the last ten stored entries.
bool RecentlyDrawn(int16_t x, int16_t y) {
  const int first = std::max(1, NextDrawn - kRecentlyDrawnEntries);
  for (int k = first; k <= NextDrawn - 1; ++k) {
    if (DrawnPoints.x[k] == x && DrawnPoints.y[k] == y) return true;
  }
  return false;
}

bool SameOffset(Offset a, int ox, int oy) { return a.x == ox && a.y == oy; }

// One line from the seed (sx, sy). Returns false when DrawnPoints ran full,
// which ends the build.
bool Trace(Real6 target, Real6 seed_gap, int16_t sx, int16_t sy) {
  if (g_observer && g_observer->seed) g_observer->seed(sx, sy);
  // 1.
  gfx::PutPixel(sx, sy, gfx::kLightGreen);
  // 2.
  int16_t cx = sx, cy = sy;
  int16_t step_count = 1;
  Offset back_offset{0, 0};
  // The same value anew at every step.
  const Real6 initial_best_score = InitialBestScore(seed_gap);
  for (;;) {
    // 3.1
    Real6 best_score = initial_best_score;
    // 3.2
    const bool recently_drawn = RecentlyDrawn(cx, cy);
    // 3.3 Offsets in visiting order: x outer, y inner.
    int weighed = 0;
    for (int ox = -1; ox <= 1; ++ox) {
      for (int oy = -1; oy <= 1; ++oy) {
        const bool special = SameOffset(back_offset, ox, oy) || (ox == 0 && oy == 0);
        if (special == recently_drawn) continue;
        ++weighed;
        const Real6 p =
            TracePotential(static_cast<int16_t>(cx + ox), static_cast<int16_t>(cy + oy));
        const Extended s = TraceScore(target, p);
        // The unrounded score against the stored best.
        if (ExtLess(s, FromReal6(best_score))) {
          best_score = ToReal6(s);
          StepOffset = {static_cast<int8_t>(ox), static_cast<int8_t>(oy)};
        }
      }
    }
    // 3.4 Without a new choice the last accepted offset, of whatever trace, moves the point.
    cx = static_cast<int16_t>(cx + StepOffset.x);
    cy = static_cast<int16_t>(cy + StepOffset.y);
    // 3.5
    if (kFieldLeft < cx && cx < kFieldRight && kFieldTop < cy && cy < kFieldBottom) {
      gfx::PutPixel(cx, cy, gfx::kLightGreen);
    }
    // 3.6
    back_offset = {static_cast<int8_t>(-StepOffset.x), static_cast<int8_t>(-StepOffset.y)};
    // 3.7
    const bool closed =
        step_count > kClosingAfterSteps && std::abs(cx - sx) < 2 && std::abs(cy - sy) < 2;
    const bool left_field =
        cx < kFieldLeft || cx > kFieldRight || cy < kFieldTop || cy > kFieldBottom;
    const bool stop = closed || left_field || step_count == kMaxSteps;
    if (g_observer && g_observer->step) g_observer->step({step_count, weighed, StepOffset, cx, cy});
    const int16_t steps = step_count;
    // 3.8
    ++step_count;
    // 3.9 Every step stores its point, the stopping one included.
    const bool stored = StorePoint(cx, cy);
    // 3.10
    if (!stored || stop) {
      if (g_observer && g_observer->trace_end)
        g_observer->trace_end({sx, sy, steps, cx, cy, !stored});
      return stored;
    }
  }
}

}  // namespace

void SetBuildObserver(const BuildObserver* observer) { g_observer = observer; }

void ResetConstruction() {
  TargetPotential = 0;
  LastBuildSlot = 0;
  StepOffset = {0, 0};
}

void RepaintPreviousLines() {
  if (NextSlot != LastBuildSlot) return;
  // No bounds test: the points each trace stored outside the field come back too.
  for (int k = 1; k <= NextDrawn - 1; ++k) {
    gfx::PutPixel(DrawnPoints.x[k], DrawnPoints.y[k], gfx::kLightRed);
  }
}

void BuildEquipotentials() {
  // 1.
  LastBuildSlot = NextSlot;
  // 2.
  const Real6 target = IntToReal6(TargetPotential);
  // 3.
  EmptyDrawnPoints();
  g_drawn_index.Clear();
  // 4.
  gfx::SetColor(gfx::kLightCyan);
  gfx::Line(kFieldLeft, kAxisRow, kFieldRight, kAxisRow);
  // 5.
  for (int i = kFirstColumn; i <= kLastColumn; ++i) {
    const int x = kScanSpacing * i;
    // 5.1 Drawn anew at every column, covering the last column's marks.
    gfx::SetColor(gfx::kLightCyan);
    gfx::Line(kAxisColumn, kFieldTop, kAxisColumn, kFieldBottom);
    // 5.2
    for (int j = kFirstRow; j <= kLastRow; ++j) {
      const int y = kScanSpacing * j;
      // 5.2.1
      gfx::SetColor(gfx::kRed);
      gfx::Line(x, kAxisRow, x - kScanSpacing, kAxisRow);
      gfx::Line(kAxisColumn, y, kAxisColumn, y - kScanSpacing);
      // 5.2.2
      if (g_drawn_index.AnyWithin(x, y, kNearReach)) continue;
      // 5.2.3
      const ScanSums sums = ScanSample(static_cast<int16_t>(x), static_cast<int16_t>(y));
      const Real6 gap = SeedGap(target, sums.scan_potential);
      // 5.2.4 Strictly greater.
      if (ExtGreater(ExtAbs(FromReal6(sums.slope_sum)), FromReal6(gap))) {
        // A full list ends the build: nothing is stored beyond its capacity.
        if (!Trace(target, gap, static_cast<int16_t>(x), static_cast<int16_t>(y))) return;
      }
    }
  }
  // 6.
}

}  // namespace field
