#pragma once
// The arithmetic of the program's sums as code compiled once for every
// working precision sees it (sums.h, build.h): the fast way in doubles where
// the switch allows and it is sure, else the exact way of the field library
// linked, a call out of line. So the fast way is the same code, and the same
// bytes, over every precision, and saves no registers for a software
// precision's operations on every pass.

#include <cstdint>

#include "field/fast_path.h"
#include "field/operation_count.h"
#include "field/potential_real6.h"
#include "field/real6_value.h"

namespace field {

// A trace score weighed against the best before it: whether it is below,
// and the best after.
struct ScoreChoice {
  bool better = false;
  Real6 best;
};

// The exact ways (exact_sums.h) over the bare arithmetic of the field library
// linked, each defined there (potential.cpp). Every argument and result a
// six-byte real, an offset or a test.
struct LinkedExact {
  static Real6 ChargeDistance(int16_t dx, int16_t dy);
  static Real6 PotentialTerm(Real6 p, Real6 coulomb_q, Real6 r);
  static Real6 SlopeTerm(Real6 s, Real6 slope_q, Real6 r);
  static bool Beyond(Real6 r, float cutoff);
  static Real6 SeedGap(Real6 target, Real6 potential);
  static bool SlopeExceeds(Real6 slope, Real6 gap);
  static Real6 RoundedScore(Real6 target, Real6 potential);
  static ScoreChoice BetterScore(Real6 target, Real6 potential, Real6 before);
  static Real6 InitialBestScore(Real6 gap);
  static ChargeTerms CurrentChargeTerms();
  // The sums of several pixels (potential_real6.h) the exact way alone, in
  // loops of the library's own that take each exact way inline.
  static void ScanSamples(const ChargeTerms& charges, int16_t px, const int16_t* py, int count,
                          ScanSums* sums);
  static void TracePotentials(const ChargeTerms& charges, const int16_t* px, const int16_t* py,
                              int count, Real6* potentials);
};

struct LinkedArithmetic {
  using Exact = LinkedExact;
  // With the fast path off, the sums of several pixels are Exact's own loops
  // (sums.h): a call out of line for every term would slow the exact path.
  static constexpr bool kExactLoopsApart = true;

  // A result of type T by the fast way, `fast(T&)` true where it is sure,
  // else by the exact way, `exact()`; kind names the result in the counts.
  template <typename T, typename FastWay, typename ExactWay>
  [[gnu::always_inline]] static T FastOrExact(FastAndExact OperationCounts::*, FastWay fast,
                                              ExactWay exact) {
    if (FastPathOn()) {
      T result;
      if (fast(result)) return result;
    }
    return exact();
  }
  // A test that is exact both ways: in doubles, `fast()`, where the fast path
  // is on, else `exact()`.
  template <typename FastWay, typename ExactWay>
  [[gnu::always_inline]] static bool Test(FastWay fast, ExactWay exact) {
    return FastPathOn() ? fast() : exact();
  }
};

}  // namespace field
