/*
 * Binds the sums that are compiled once to this library's working precision. Single terms and
 * tests forward to ExactSums over Arithmetic, and the loops over several pixels run in
 * Sums<ExactArithmetic>. Callers arrive here when the fast path is off or cannot vouch for a
 * result; its switch lives here too.
 */
#include "field/potential.h"

#include "field/arithmetic.h"
#include "field/exact_sums.h"
#include "field/fast_path.h"
#include "field/linked_arithmetic.h"
#include "field/linked_precision.h"
#include "field/sums.h"

namespace field {

const Real6 CoulombFactor = IntToReal6(100);
// With its top bit as the unit the significand is about 1.9, and exponent -1 halves it to 0.95.
// The next hex digit would be another 3, under half a unit, so cutting there gives the nearest
// value.
const Extended SlopeFactor = Compose({ExtKind::kFinite, false, -1, 0xF333333333333333});

// The exact ways the sums compiled once (sums.cpp) hand over to: over the
// bare arithmetic of this library's precision.
using ProgramExact = ExactSums<Arithmetic>;

Real6 LinkedExact::ChargeDistance(int16_t dx, int16_t dy) {
  return ProgramExact::ChargeDistance(dx, dy);
}
Real6 LinkedExact::PotentialTerm(Real6 p, Real6 coulomb_q, Real6 r) {
  return ProgramExact::PotentialTerm(p, coulomb_q, r);
}
Real6 LinkedExact::SlopeTerm(Real6 s, Real6 slope_q, Real6 r) {
  return ProgramExact::SlopeTerm(s, slope_q, r);
}
bool LinkedExact::Beyond(Real6 r, float cutoff) { return ProgramExact::Beyond(r, cutoff); }
Real6 LinkedExact::SeedGap(Real6 target, Real6 potential) {
  return ProgramExact::SeedGap(target, potential);
}
bool LinkedExact::SlopeExceeds(Real6 slope, Real6 gap) {
  return ProgramExact::SlopeExceeds(slope, gap);
}
Real6 LinkedExact::RoundedScore(Real6 target, Real6 potential) {
  return ProgramExact::RoundedScore(target, potential);
}
ScoreChoice LinkedExact::BetterScore(Real6 target, Real6 potential, Real6 before) {
  return ProgramExact::BetterScore(target, potential, before);
}
Real6 LinkedExact::InitialBestScore(Real6 gap) { return ProgramExact::InitialBestScore(gap); }
ChargeTerms LinkedExact::CurrentChargeTerms() { return ProgramExact::CurrentChargeTerms(); }
void LinkedExact::ScanSamples(const ChargeTerms& charges, int16_t px, const int16_t* py, int count,
                              ScanSums* sums) {
  // Must not be Sums<LinkedArithmetic>: with the fast path off, that one hands its loops back to
  // this function.
  Sums<ExactArithmetic>::ScanSamples(charges, px, py, count, sums);
}
void LinkedExact::TracePotentials(const ChargeTerms& charges, const int16_t* px, const int16_t* py,
                                  int count, Real6* potentials) {
  Sums<ExactArithmetic>::TracePotentials(charges, px, py, count, potentials);
}

Extended TraceScore(Real6 target, Real6 potential) {
  return ProgramExact::TraceScore(target, potential);
}

// Over MPFR, the independent reference, the sums always work exactly.
constexpr bool kFastPathAvailable =
    kDoublesRoundOnce && kWorkingPrecision != WorkingPrecision::kMpfr;
// Initialised from a constant, so it already holds its value when other files' static initialisers
// run.
FastPathSwitch g_fast_path{kFastPathAvailable};

// Over MPFR a request for true still stores false. The flag is a plain bool, so do not change it
// while another thread is summing.
void SetFastPath(bool on) { g_fast_path.enabled = kFastPathAvailable && on; }
bool FastPathIsOn() { return FastPathOn(); }
const char* LinkedPrecisionName() { return WorkingPrecisionName(kWorkingPrecision); }

}  // namespace field
