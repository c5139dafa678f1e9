#pragma once
// The field sums as the build, the tests and the benchmarks call them: every
// argument and result a six-byte real, so that this part does not depend on
// the working precision and code compiled once for every precision may ask
// it. potential.h adds what is held in the working precision.

#include <array>
#include <cstdint>

#include "field/charge_table.h"
#include "field/real6_value.h"

namespace field {

extern const Real6 CoulombFactor;  // 100.0, exact
constexpr float ScanCutoff = 10.0f;
constexpr float TraceCutoff = 5.0f;
constexpr float InitialBestScale = 1000.0f;

struct ScanSums {
  Real6 scan_potential;  // P: 100 x sum Q / r over the charges farther than 10
  Real6 slope_sum;       // S: 95 x sum Q / r^2 over the same charges
};

// r = ToReal6(sqrt(dx^2 + dy^2)) for the integer offsets of a pixel from a charge.
Real6 ChargeDistance(int16_t dx, int16_t dy);

// One term of each sum, the new sum stored: ToReal6(P + CoulombFactor x Q / r)
// and ToReal6(S + 95 Q / (r x r)), with CoulombFactor x Q and 95 Q taken
// beforehand.
Real6 AddPotentialTerm(Real6 p, Real6 coulomb_q, Real6 r);
Real6 AddSlopeTerm(Real6 s, Real6 slope_q, Real6 r);

// The fast path of ChargeDistance, the two terms and SeedGap, in doubles:
// true with the result where it is sure to be the exact one, false where the
// exact way must decide. The sums take it when FastPathOn().
bool FastChargeDistance(int16_t dx, int16_t dy, Real6& r);
bool FastPotentialTerm(Real6 p, Real6 coulomb_q, Real6 r, Real6& sum);
bool FastSlopeTerm(Real6 s, Real6 slope_q, Real6 r, Real6& sum);
bool FastSeedGap(Real6 target, Real6 potential, Real6& gap);

// The charges as the sums take them, in slot order, with the factors of each
// term that depend on the charge alone: CoulombFactor x Q and
// CoulombFactor x SlopeFactor x Q (= 95 Q), both exact. A build takes them
// once, since its charges do not change.
struct ChargeTerms {
  int count = 0;
  std::array<int16_t, kSlotCount> x{}, y{};
  // Held as six-byte reals, which they are exactly: cheap to load.
  std::array<Real6, kSlotCount> coulomb_q{}, slope_q{};
};
// Slots 1 .. NextSlot - 1 of ChargeTable.
ChargeTerms CurrentChargeTerms();

// The scan sums at (px, py[k]) for k < count, into sums[k], over the
// charges in slot order: the points of one column side by side, so that
// their sums are worked out together.
constexpr int kScanBatch = 8;
void ScanSamples(const ChargeTerms& charges, int16_t px, const int16_t* py, int count,
                 ScanSums* sums);
// The trace potential at each of count pixels (count at most 9), side by side.
void TracePotentials(const ChargeTerms& charges, const int16_t* px, const int16_t* py, int count,
                     Real6* potentials);

// ToReal6(|T - P|).
Real6 SeedGap(Real6 target, Real6 potential);
// Whether a scan point is a seed: its slope sum exceeds the gap to the
// target, strictly. Leaves the gap for the trace.
bool IsSeed(Real6 target, const ScanSums& sums, Real6& gap);
// The tracer's test of a score: whether ||T| - |P||, unrounded, is below the
// stored best; if so, the best becomes it, stored through ToReal6.
bool TakeBetterScore(Real6 target, Real6 potential, Real6& best);
// ToReal6(g x 1000 + 1000).
Real6 InitialBestScore(Real6 gap);

}  // namespace field
