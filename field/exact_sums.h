#pragma once
// The sums' exact ways, through the working precision, as a template over
// the operations they are written in (arithmetic.h): each field library
// instantiates them over the bare Arithmetic behind LinkedExact
// (potential.cpp), a benchmark over Counted<Arithmetic> to count a build.

#include <cstddef>
#include <cstdint>

#include "field/field_state.h"
#include "field/linked_arithmetic.h"
#include "field/potential.h"
#include "field/real6.h"
#include "field/working_precision.h"

namespace field {

template <typename Ops>
struct ExactSums {
  // The root rounds, then the store.
  static Real6 ChargeDistance(int16_t dx, int16_t dy) {
    return Ops::Round(Ops::Sqrt(Ops::SquareSum(dx, dy)));
  }

  // P := ToReal6(P + CoulombFactor x Q / r), CoulombFactor x Q taken beforehand.
  static Real6 PotentialTerm(Real6 p, Real6 coulomb_q, Real6 r) {
    const Extended b = Ops::Div(FromReal6(coulomb_q), FromReal6(r));
    const Extended c = Ops::Add(FromReal6(p), b);
    return Ops::Round(c);
  }

  // S := ToReal6(S + 95 x Q / (r x r)), 95 x Q taken beforehand.
  static Real6 SlopeTerm(Real6 s, Real6 slope_q, Real6 r) {
    const Extended rr = FromReal6(r);
    const Extended c = Ops::Mul(rr, rr);
    const Extended d = Ops::Div(FromReal6(slope_q), c);
    const Extended e = Ops::Add(FromReal6(s), d);
    return Ops::Round(e);
  }

  static bool Beyond(Real6 r, float cutoff) {
    return Ops::Greater(FromReal6(r), ExtFromSingle(cutoff));
  }

  static Real6 SeedGap(Real6 target, Real6 potential) {
    return Ops::Round(ExtAbs(Ops::Sub(FromReal6(target), FromReal6(potential))));
  }

  static bool SlopeExceeds(Real6 slope, Real6 gap) {
    return Ops::Greater(ExtAbs(FromReal6(slope)), FromReal6(gap));
  }

  static Extended TraceScore(Real6 target, Real6 potential) {
    const Extended a = ExtAbs(FromReal6(target));
    const Extended b = ExtAbs(FromReal6(potential));
    const Extended c = Ops::Sub(a, b);
    return ExtAbs(c);
  }

  // The fast way's rounding of a score exact in doubles that ToReal6Within
  // cannot round (a tie): the library's own score, in the bare operations,
  // uncounted, as a count takes the score's exact way beside it.
  static Real6 RoundedScore(Real6 target, Real6 potential) {
    return ToReal6(field::TraceScore(target, potential));
  }

  static ScoreChoice BetterScore(Real6 target, Real6 potential, Real6 before) {
    const Extended s = TraceScore(target, potential);
    if (!Ops::Less(s, FromReal6(before))) return ScoreChoice{false, before};
    return ScoreChoice{true, Ops::Round(s)};
  }

  static Real6 InitialBestScore(Real6 gap) {
    const Extended scale = ExtFromSingle(InitialBestScale);
    const Extended a = Ops::Mul(FromReal6(gap), scale);
    const Extended b = Ops::Add(a, scale);
    return Ops::Round(b);
  }

  static ChargeTerms CurrentChargeTerms() {
    const FieldState& m = State();
    const Extended coulomb = FromReal6(CoulombFactor);
    const Extended slope_scale = Ops::Mul(coulomb, SlopeFactor);  // exactly 95
    ChargeTerms terms;
    terms.count = m.NextSlot - 1;
    for (int i = 0; i < terms.count; ++i) {
      const auto slot = static_cast<std::size_t>(i + 1);
      const auto k = static_cast<std::size_t>(i);
      const Extended q = ExtFromInt(m.ChargeTable.value[slot]);
      terms.x[k] = m.ChargeTable.x[slot];
      terms.y[k] = m.ChargeTable.y[slot];
      // Both below 2^22 in magnitude: the stores are exact.
      terms.coulomb_q[k] = Ops::Round(Ops::Mul(coulomb, q));
      terms.slope_q[k] = Ops::Round(Ops::Mul(slope_scale, q));
    }
    return terms;
  }
};

}  // namespace field
