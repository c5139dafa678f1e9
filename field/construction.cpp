#include "field/construction.h"

#include <algorithm>
#include <cstdlib>

#include "field/build_observer.h"
#include "field/potential.h"
#include "field/real6.h"

namespace field {

namespace {

// The scan: columns and rows of scan points, three pixels apart.
constexpr int kFirstColumn = 7, kLastColumn = 207;
constexpr int kFirstRow = 42, kLastRow = 132;
constexpr int kScanSpacing = 3;
// A scan point closer than 10 pixels in both coordinates to a stored point is skipped.
constexpr int kNearReach = 9;
// The progress axes, two pixels outside the field.
constexpr int kAxisRow = 402, kAxisColumn = 18;
constexpr int kRecentlyDrawnEntries = 10;
// A trace closes when it comes back within one pixel of its seed, after this many steps.
constexpr int kClosingAfterSteps = 10;
constexpr int kClosingReach = 2;
constexpr int kMaxSteps = 10000;

const BuildObserver* g_observer = nullptr;

// Stores a traced point in DrawnPoints and in its index; false when the list is full.
bool StorePoint(int16_t x, int16_t y) {
  if (!AppendDrawnPoint(x, y)) return false;
  State().drawn_index.Add(x, y);
  return true;
}

// Whether (x, y) is one of the last ten stored entries.
bool RecentlyDrawn(int16_t x, int16_t y) {
  const FieldState& m = State();
  const int first = std::max(1, m.NextDrawn - kRecentlyDrawnEntries);
  for (int k = first; k <= m.NextDrawn - 1; ++k) {
    if (m.DrawnPoints.x[k] == x && m.DrawnPoints.y[k] == y) return true;
  }
  return false;
}

bool Inside(int x, int y) {
  return kFieldLeft < x && x < kFieldRight && kFieldTop < y && y < kFieldBottom;
}

bool Outside(int x, int y) {
  return x < kFieldLeft || x > kFieldRight || y < kFieldTop || y > kFieldBottom;
}

struct Tracer {
  Real6 target;
  int16_t sx, sy;  // the seed
  int16_t cx, cy;  // the current point
  int16_t step_count = 1;
  Offset back_offset{0, 0};  // the way back to the point before
  Real6 initial_best_score;  // the same value anew at every step
};

// Weighs the offsets of one step and leaves the best in StepOffset. When the
// current point is among the last stored ones the tracer weighs the eight
// neighbours but the way back; otherwise only the way back and staying put.
// Returns the number of offsets weighed.
int ChooseStep(const Tracer& t) {
  Offset& step = State().StepOffset;
  Real6 best_score = t.initial_best_score;
  const bool recently_drawn = RecentlyDrawn(t.cx, t.cy);
  int weighed = 0;
  // Visiting order: x outer, y inner; on equal scores the earlier stays.
  for (int ox = -1; ox <= 1; ++ox) {
    for (int oy = -1; oy <= 1; ++oy) {
      const Offset offset{static_cast<int8_t>(ox), static_cast<int8_t>(oy)};
      const bool special = offset == t.back_offset || offset == Offset{0, 0};
      if (special == recently_drawn) continue;
      ++weighed;
      const Real6 p =
          TracePotential(static_cast<int16_t>(t.cx + ox), static_cast<int16_t>(t.cy + oy));
      const Extended s = TraceScore(t.target, p);
      // The unrounded score against the stored best.
      if (ExtLess(s, FromReal6(best_score))) {
        best_score = ToReal6(s);
        step = offset;
      }
    }
  }
  return weighed;
}

bool TraceEnds(const Tracer& t) {
  const bool closed = t.step_count > kClosingAfterSteps && std::abs(t.cx - t.sx) < kClosingReach &&
                      std::abs(t.cy - t.sy) < kClosingReach;
  return closed || Outside(t.cx, t.cy) || t.step_count == kMaxSteps;
}

// One line from the seed (sx, sy). Returns false when DrawnPoints ran full,
// which ends the build.
bool Trace(BuildCanvas& canvas, Real6 target, Real6 seed_gap, int16_t sx, int16_t sy) {
  if (g_observer && g_observer->seed) g_observer->seed(sx, sy);
  canvas.PutPixel(sx, sy, Ink::kLine);  // no bounds test for the seed
  Tracer t{target, sx, sy, sx, sy, 1, {0, 0}, InitialBestScore(seed_gap)};
  for (;;) {
    const int weighed = ChooseStep(t);
    // Without a new choice the last accepted offset, of whatever trace, moves the point.
    const Offset step = State().StepOffset;
    t.cx = static_cast<int16_t>(t.cx + step.x);
    t.cy = static_cast<int16_t>(t.cy + step.y);
    if (Inside(t.cx, t.cy)) canvas.PutPixel(t.cx, t.cy, Ink::kLine);
    t.back_offset = {static_cast<int8_t>(-step.x), static_cast<int8_t>(-step.y)};
    const bool stop = TraceEnds(t);
    if (g_observer && g_observer->step) g_observer->step({t.step_count, weighed, step, t.cx, t.cy});
    const int16_t steps = t.step_count;
    ++t.step_count;
    // Every step stores its point, the stopping one included.
    const bool stored = StorePoint(t.cx, t.cy);
    if (!stored || stop) {
      if (g_observer && g_observer->trace_end)
        g_observer->trace_end({sx, sy, steps, t.cx, t.cy, !stored});
      return stored;
    }
  }
}

// The build's own start: the target, an empty list and its index.
Real6 BeginBuild() {
  FieldState& m = State();
  m.LastBuildSlot = m.NextSlot;
  const Real6 target = IntToReal6(m.TargetPotential);
  EmptyDrawnPoints();
  m.drawn_index.Clear();
  return target;
}

// The red marks that show how far the scan has come, on both axes.
void MarkProgress(BuildCanvas& canvas, int x, int y) {
  canvas.SetColor(Ink::kProgressMark);
  canvas.Line(x, kAxisRow, x - kScanSpacing, kAxisRow);
  canvas.Line(kAxisColumn, y, kAxisColumn, y - kScanSpacing);
}

// Scan points near a stored point are skipped: their line is drawn already.
bool NearStoredPoint(int x, int y) { return State().drawn_index.AnyWithin(x, y, kNearReach); }

// A scan point is a seed when the slope sum exceeds the gap to the target,
// strictly. Returns the gap for the trace.
bool IsSeed(Real6 target, int16_t x, int16_t y, Real6& gap) {
  const ScanSums sums = ScanSample(x, y);
  gap = SeedGap(target, sums.scan_potential);
  return ExtGreater(ExtAbs(FromReal6(sums.slope_sum)), FromReal6(gap));
}

}  // namespace

void SetBuildObserver(const BuildObserver* observer) { g_observer = observer; }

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

void BuildEquipotentials(BuildCanvas& canvas) {
  const Real6 target = BeginBuild();
  canvas.SetColor(Ink::kAxis);
  canvas.Line(kFieldLeft, kAxisRow, kFieldRight, kAxisRow);
  for (int i = kFirstColumn; i <= kLastColumn; ++i) {
    const int x = kScanSpacing * i;
    // Drawn anew at every column, covering the last column's marks.
    canvas.SetColor(Ink::kAxis);
    canvas.Line(kAxisColumn, kFieldTop, kAxisColumn, kFieldBottom);
    for (int j = kFirstRow; j <= kLastRow; ++j) {
      const int y = kScanSpacing * j;
      MarkProgress(canvas, x, y);
      if (NearStoredPoint(x, y)) continue;
      Real6 gap;
      if (!IsSeed(target, static_cast<int16_t>(x), static_cast<int16_t>(y), gap)) continue;
      // A full list ends the build: nothing is stored beyond its capacity.
      if (!Trace(canvas, target, gap, static_cast<int16_t>(x), static_cast<int16_t>(y))) return;
    }
  }
}

}  // namespace field
