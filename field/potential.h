#pragma once
// The field sums over the charge table, evaluated in the working precision
// and stored as six-byte reals after each term, as the comments beside each
// formula say.

#include <cstdint>

#include "field/real6.h"
#include "field/working_precision.h"

namespace field {

extern const Real6 CoulombFactor;  // 100.0, exact
constexpr float ScanCutoff = 10.0f;
constexpr float TraceCutoff = 5.0f;
constexpr float InitialBestScale = 1000.0f;
// The extended value nearest 0.95: CoulombFactor x SlopeFactor is exactly 95.
extern const Extended SlopeFactor;

struct ScanSums {
  Real6 scan_potential;  // P: 100 x sum Q / r over the charges farther than 10
  Real6 slope_sum;       // S: 95 x sum Q / r^2 over the same charges
};

// r = ToReal6(sqrt(dx^2 + dy^2)) for the integer offsets of a pixel from a charge.
Real6 ChargeDistance(int16_t dx, int16_t dy);

// Over ChargeTable slots 1 .. NextSlot - 1, in slot order.
ScanSums ScanSample(int16_t px, int16_t py);
Real6 TracePotential(int16_t px, int16_t py);

// ToReal6(|T - P|).
Real6 SeedGap(Real6 target, Real6 potential);
// ||T| - |P||, left in the working precision.
Extended TraceScore(Real6 target, Real6 potential);
// ToReal6(g x 1000 + 1000).
Real6 InitialBestScore(Real6 gap);

}  // namespace field
