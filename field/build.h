#pragma once
// The build of construction.h as a template over the arithmetic of its sums
// (sums.h). It does not depend on the working precision: sums.cpp
// instantiates it once for the program, over LinkedArithmetic; a benchmark
// over Counted<Arithmetic> (arithmetic.h) to count a build.

#include <algorithm>
#include <array>
#include <cstdlib>

#include "field/build_canvas.h"
#include "field/build_observer.h"
#include "field/field_box.h"
#include "field/field_state.h"
#include "field/potential_real6.h"
#include "field/real6_value.h"
#include "field/sums.h"

namespace field {

namespace build_detail {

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

// The trace potentials of this build, by pixel (the state's TraceMemo).
inline std::size_t MemoSlot(int16_t x, int16_t y) {
  return static_cast<std::size_t>((x & 127) | ((y & 63) << 7));
}
// Whether (x, y) is known for this build; if so, its potential.
inline bool FindTracePotential(int16_t x, int16_t y, Real6& p) {
  const TraceMemo& memo = State().trace_memo;
  const TraceMemo::Entry& e = memo.entries[MemoSlot(x, y)];
  if (e.build != memo.build || e.x != x || e.y != y) return false;
  p = Real6FromHeld(e.potential);
  return true;
}
inline void KeepTracePotential(int16_t x, int16_t y, Real6 p) {
  TraceMemo& memo = State().trace_memo;
  memo.entries[MemoSlot(x, y)] = {Real6AsDouble(p), memo.build, x, y};
}

inline const BuildObserver* Observer() { return State().observer; }

// Stores a traced point in DrawnPoints and in its index; false when the list is full.
inline bool StorePoint(int16_t x, int16_t y) {
  if (!AppendDrawnPoint(x, y)) return false;
  State().drawn_index.Add(x, y);
  return true;
}

// Whether (x, y) is one of the last ten stored entries.
inline bool RecentlyDrawn(int16_t x, int16_t y) {
  const FieldState& m = State();
  const int first = std::max(1, m.NextDrawn - kRecentlyDrawnEntries);
  for (int k = first; k <= m.NextDrawn - 1; ++k) {
    if (m.DrawnPoints.x[k] == x && m.DrawnPoints.y[k] == y) return true;
  }
  return false;
}

inline bool Inside(int x, int y) {
  return kFieldLeft < x && x < kFieldRight && kFieldTop < y && y < kFieldBottom;
}

inline bool Outside(int x, int y) {
  return x < kFieldLeft || x > kFieldRight || y < kFieldTop || y > kFieldBottom;
}

struct Tracer {
  const ChargeTerms& charges;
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
//
// ChooseStep, Trace and ScanColumn stay functions of their own, entered once
// a step, a line and a column: a browser optimises a function only when it is
// entered again, so inlined into the build, which a session enters once, they
// would run in its first, slow code all session long.
template <typename A>
[[gnu::noinline]] int ChooseStep(const Tracer& t) {
  Offset& step = State().StepOffset;
  const bool recently_drawn = RecentlyDrawn(t.cx, t.cy);
  // The offsets to weigh, in visiting order: x outer, y inner.
  std::array<Offset, 9> offsets;
  std::array<Real6, 9> potentials;
  int weighed = 0;
  for (int ox = -1; ox <= 1; ++ox) {
    for (int oy = -1; oy <= 1; ++oy) {
      const Offset offset{static_cast<int8_t>(ox), static_cast<int8_t>(oy)};
      const bool special = offset == t.back_offset || offset == Offset{0, 0};
      if (special != recently_drawn) offsets[static_cast<std::size_t>(weighed++)] = offset;
    }
  }
  // Their potentials: those this build has not met yet worked out side by side.
  std::array<int16_t, 9> new_x, new_y;
  std::array<int, 9> new_index;
  int unknown = 0;
  for (int k = 0; k < weighed; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const auto x = static_cast<int16_t>(t.cx + offsets[i].x);
    const auto y = static_cast<int16_t>(t.cy + offsets[i].y);
    if (FindTracePotential(x, y, potentials[i])) continue;
    const auto u = static_cast<std::size_t>(unknown++);
    new_x[u] = x;
    new_y[u] = y;
    new_index[u] = k;
  }
  if (unknown > 0) {
    std::array<Real6, 9> found;
    Sums<A>::TracePotentials(t.charges, new_x.data(), new_y.data(), unknown, found.data());
    for (std::size_t u = 0; u < static_cast<std::size_t>(unknown); ++u) {
      potentials[static_cast<std::size_t>(new_index[u])] = found[u];
      KeepTracePotential(new_x[u], new_y[u], found[u]);
    }
  }
  Real6 best_score = t.initial_best_score;
  // On equal scores the earlier stays.
  for (std::size_t i = 0; i < static_cast<std::size_t>(weighed); ++i) {
    // The unrounded score against the stored best.
    if (Sums<A>::TakeBetterScore(t.target, potentials[i], best_score)) step = offsets[i];
  }
  return weighed;
}

inline bool TraceEnds(const Tracer& t) {
  const bool closed = t.step_count > kClosingAfterSteps && std::abs(t.cx - t.sx) < kClosingReach &&
                      std::abs(t.cy - t.sy) < kClosingReach;
  return closed || Outside(t.cx, t.cy) || t.step_count == kMaxSteps;
}

// One line from the seed (sx, sy). Returns false when DrawnPoints ran full,
// which ends the build.
template <typename A>
[[gnu::noinline]] bool Trace(BuildCanvas& canvas, const ChargeTerms& charges, Real6 target,
                             Real6 seed_gap, int16_t sx, int16_t sy) {
  const BuildObserver* observer = Observer();
  if (observer && observer->seed) observer->seed(sx, sy);
  canvas.PutPixel(sx, sy, Ink::kLine);  // no bounds test for the seed
  Tracer t{charges, target, sx, sy, sx, sy, 1, {0, 0}, Sums<A>::InitialBestScore(seed_gap)};
  for (;;) {
    const int weighed = ChooseStep<A>(t);
    // Without a new choice the last accepted offset, of whatever trace, moves the point.
    const Offset step = State().StepOffset;
    t.cx = static_cast<int16_t>(t.cx + step.x);
    t.cy = static_cast<int16_t>(t.cy + step.y);
    if (Inside(t.cx, t.cy)) canvas.PutPixel(t.cx, t.cy, Ink::kLine);
    t.back_offset = {static_cast<int8_t>(-step.x), static_cast<int8_t>(-step.y)};
    const bool stop = TraceEnds(t);
    if (observer && observer->step) observer->step({t.step_count, weighed, step, t.cx, t.cy});
    const int16_t steps = t.step_count;
    ++t.step_count;
    // Every step stores its point, the stopping one included.
    const bool stored = StorePoint(t.cx, t.cy);
    if (!stored || stop) {
      if (observer && observer->trace_end)
        observer->trace_end({sx, sy, steps, t.cx, t.cy, !stored});
      return stored;
    }
  }
}

// The build's own start: the target, an empty list and its index.
inline Real6 BeginBuild() {
  FieldState& m = State();
  m.LastBuildSlot = m.NextSlot;
  const Real6 target = IntToReal6(m.TargetPotential);
  EmptyDrawnPoints();
  m.drawn_index.Clear();
  ++m.trace_memo.build;
  return target;
}

// The red marks that show how far the scan has come, on both axes.
inline void MarkProgress(BuildCanvas& canvas, int x, int y) {
  canvas.SetColor(Ink::kProgressMark);
  canvas.Line(x, kAxisRow, x - kScanSpacing, kAxisRow);
  canvas.Line(kAxisColumn, y, kAxisColumn, y - kScanSpacing);
}

// Scan points near a stored point are skipped: their line is drawn already.
static_assert(DrawnPointIndex::kReach == kNearReach);
inline bool NearStoredPoint(int x, int y) { return State().drawn_index.AnyNear(x, y); }

// The scan sums of a column's rows, worked out a few rows ahead and side by
// side: for the row asked for and the next rows that pass the near test at
// that moment. A trace may later make some of those near; their sums are
// then not asked for. The sums depend on the pixel alone, so a row's sums
// are the same whenever they are worked out.
template <typename A>
class ColumnSums {
 public:
  ColumnSums(const ChargeTerms& charges, int x) : charges_(charges), x_(x) {}
  const ScanSums& At(int j) {
    while (next_ < count_ && rows_[static_cast<std::size_t>(next_)] < j) ++next_;
    if (next_ == count_ || rows_[static_cast<std::size_t>(next_)] != j) Fill(j);
    return sums_[static_cast<std::size_t>(next_)];
  }

 private:
  void Fill(int j) {
    std::array<int16_t, kScanBatch> ys;
    count_ = 0;
    next_ = 0;
    for (int row = j; row <= kLastRow && count_ < kScanBatch; ++row) {
      if (row != j && NearStoredPoint(x_, kScanSpacing * row)) continue;
      rows_[static_cast<std::size_t>(count_)] = row;
      ys[static_cast<std::size_t>(count_++)] = static_cast<int16_t>(kScanSpacing * row);
    }
    Sums<A>::ScanSamples(charges_, static_cast<int16_t>(x_), ys.data(), count_, sums_.data());
  }

  const ChargeTerms& charges_;
  int x_;
  std::array<int, kScanBatch> rows_{};
  std::array<ScanSums, kScanBatch> sums_{};
  int count_ = 0, next_ = 0;
};

// One column of the scan, each seed traced as it is met. Returns false when
// DrawnPoints ran full, which ends the build.
template <typename A>
[[gnu::noinline]] bool ScanColumn(BuildCanvas& canvas, const ChargeTerms& charges, Real6 target,
                                  int x) {
  // Drawn anew at every column, covering the last column's marks.
  canvas.SetColor(Ink::kAxis);
  canvas.Line(kAxisColumn, kFieldTop, kAxisColumn, kFieldBottom);
  ColumnSums<A> column(charges, x);
  for (int j = kFirstRow; j <= kLastRow; ++j) {
    const int y = kScanSpacing * j;
    MarkProgress(canvas, x, y);
    if (NearStoredPoint(x, y)) continue;
    Real6 gap;
    if (!Sums<A>::IsSeed(target, column.At(j), gap)) continue;
    // A full list ends the build: nothing is stored beyond its capacity.
    const auto sx = static_cast<int16_t>(x), sy = static_cast<int16_t>(y);
    if (!Trace<A>(canvas, charges, target, gap, sx, sy)) return false;
  }
  return true;
}

template <typename A>
void Build(BuildCanvas& canvas) {
  const Real6 target = BeginBuild();
  const ChargeTerms charges = Sums<A>::CurrentChargeTerms();
  canvas.SetColor(Ink::kAxis);
  canvas.Line(kFieldLeft, kAxisRow, kFieldRight, kAxisRow);
  for (int i = kFirstColumn; i <= kLastColumn; ++i) {
    if (!ScanColumn<A>(canvas, charges, target, kScanSpacing * i)) return;
  }
}

}  // namespace build_detail

// BuildEquipotentials over the arithmetic A.
template <typename A>
void BuildEquipotentialsOver(BuildCanvas& canvas) {
  build_detail::Build<A>(canvas);
}

}  // namespace field
