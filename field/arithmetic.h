#pragma once
// The operations the sums' exact ways are written in (exact_sums.h), chosen
// at compile time: Arithmetic, the working precision's operations and
// nothing else, behind each field library's exact ways; and
// Counted<Arithmetic>, the same operations each counted (operation_count.h),
// which a benchmark instantiates the whole build over, in its own
// translation unit, to count it.
//
// Counted also says how a result that has a fast way in doubles is reached,
// as LinkedArithmetic does for the program (linked_arithmetic.h): it always
// goes the exact way too, so that a count is the same whichever way gave the
// result, and counts which way it was.

#include <cstdint>

#include "field/exact_sums.h"
#include "field/fast_path.h"
#include "field/operation_count.h"
#include "field/real6.h"
#include "field/working_precision.h"

namespace field {

struct Arithmetic {
  // Each rounded to nearest even.
  static Extended Add(Extended a, Extended b) { return ExtAdd(a, b); }
  static Extended Sub(Extended a, Extended b) { return ExtSub(a, b); }
  static Extended Mul(Extended a, Extended b) { return ExtMul(a, b); }
  static Extended Div(Extended a, Extended b) { return ExtDiv(a, b); }
  static Extended Sqrt(Extended a) { return ExtSqrt(a); }
  // Exact.
  static bool Less(Extended a, Extended b) { return ExtLess(a, b); }
  static bool Greater(Extended a, Extended b) { return ExtGreater(a, b); }
  // x^2 + y^2, two products and a sum exact in the working precision for
  // 16-bit integers: taken in integers.
  static Extended SquareSum(int16_t x, int16_t y) {
    const int64_t x2 = int64_t{x} * x, y2 = int64_t{y} * y;
    return ExtFromInt(x2 + y2);
  }
  static Real6 Round(Extended x) { return ToReal6(x); }
};

// The exact way alone, each inline: the field library's loops for where the
// fast path is off (LinkedExact's).
struct ExactArithmetic {
  using Exact = ExactSums<Arithmetic>;
  static constexpr bool kExactLoopsApart = false;
  template <typename T, typename FastWay, typename ExactWay>
  [[gnu::always_inline]] static T FastOrExact(FastAndExact OperationCounts::*, FastWay,
                                              ExactWay exact) {
    return exact();
  }
  template <typename FastWay, typename ExactWay>
  [[gnu::always_inline]] static bool Test(FastWay, ExactWay exact) {
    return exact();
  }
};

template <typename A>
struct Counted {
  using Exact = ExactSums<Counted<A>>;
  static constexpr bool kExactLoopsApart = false;

  static Extended Add(Extended a, Extended b) {
    return Tally(&OperationCounts::additions, A::Add(a, b));
  }
  static Extended Sub(Extended a, Extended b) {
    return Tally(&OperationCounts::additions, A::Sub(a, b));
  }
  static Extended Mul(Extended a, Extended b) {
    return Tally(&OperationCounts::multiplications, A::Mul(a, b));
  }
  static Extended Div(Extended a, Extended b) {
    return Tally(&OperationCounts::divisions, A::Div(a, b));
  }
  static Extended Sqrt(Extended a) { return Tally(&OperationCounts::square_roots, A::Sqrt(a)); }
  static bool Less(Extended a, Extended b) {
    return Tally(&OperationCounts::comparisons, A::Less(a, b));
  }
  static bool Greater(Extended a, Extended b) {
    return Tally(&OperationCounts::comparisons, A::Greater(a, b));
  }
  static Extended SquareSum(int16_t x, int16_t y) {
    CountedOperations().multiplications += 2;  // the two squares
    return Tally(&OperationCounts::additions, A::SquareSum(x, y));
  }
  static Real6 Round(Extended x) { return Tally(&OperationCounts::roundings, A::Round(x)); }

  // The exact way always, counting its operations; the fast way as well
  // where the switch allows, counting whether it was sure. Both ways give
  // the same result where the fast one is sure.
  template <typename T, typename FastWay, typename ExactWay>
  static T FastOrExact(FastAndExact OperationCounts::*kind, FastWay fast, ExactWay exact) {
    T fast_result{};
    const bool sure = FastPathOn() && fast(fast_result);
    if (FastPathOn())
      ++(sure ? (CountedOperations().*kind).fast : (CountedOperations().*kind).exact);
    const T exact_result = exact();
    return sure ? fast_result : exact_result;
  }
  template <typename FastWay, typename ExactWay>
  static bool Test(FastWay, ExactWay exact) {
    return exact();
  }

 private:
  // One more operation of the kind; hands its result on.
  template <typename T>
  static T Tally(uint64_t OperationCounts::*kind, T result) {
    ++(CountedOperations().*kind);
    return result;
  }
};

}  // namespace field
