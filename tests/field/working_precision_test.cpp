// The working precision: each operation rounded to 64 bits, nearest even,
// with the x87's exponent range and subnormals, on either implementation.
#include "field/working_precision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/extended/x87_reference.h"

namespace {

using field::Extended;
using field::X87Bits;
using namespace x87_reference;

// Builds an operand from its raw fields: sign and exponent in the first argument, the 64-bit
// significand, whose top bit is explicit, in the second. Subnormals, signed zeros, infinities and
// NaNs can so be given exactly, without arithmetic that might round.
Extended Value(uint16_t sign_exponent, uint64_t significand) {
  return field::FromX87Bits(Bits(sign_exponent, significand));
}

// kSqrt ignores b, so callers pass a filler there: zero in the table below, the operand itself in
// the edge sweep.
Extended Apply(Op op, Extended a, Extended b) {
  switch (op) {
    case Op::kAdd:
      return field::ExtAdd(a, b);
    case Op::kSub:
      return field::ExtSub(a, b);
    case Op::kMul:
      return field::ExtMul(a, b);
    case Op::kDiv:
      return field::ExtDiv(a, b);
    case Op::kSqrt:
      return field::ExtSqrt(a);
  }
  return a;
}

// Results are compared as bit patterns, not with ExtEqual, because ExtEqual takes +0 and -0 as
// equal and the sign of a zero is part of what is checked.
TEST(WorkingPrecision, RoundsEachOperationToNearestEven) {
  struct Case {
    const char* what;
    Op op;
    X87Bits a, b, expected;
  };
  const X87Bits one = Bits(kBiasOne, kOne);
  const X87Bits zero = Bits(0, 0);
  // An exponent field of 1 with the top bit set is 2^-16382. Field 0 has the same scale but no top
  // bit, so significand 1 is 2^-16445, the smallest step there is.
  const X87Bits min_normal = Bits(1, kOne);
  const X87Bits min_subnormal = Bits(0, 1);
  const X87Bits half = Bits(kBiasOne - 1, kOne);
  // The last bit of 1 is worth 2^-63, so adding 2^-64 lands half way: kOne is even and stays,
  // while kOne | 1 is odd and goes up to kOne | 2. Likewise (1 + 2^-32)^2 is 1 + 2^-31 + 2^-64, a
  // tie that falls back to the even 1 + 2^-31. In the last case the product lies half a subnormal
  // step below the smallest normal and rounds up to it, crossing from exponent field 0 to 1.
  const Case cases[] = {
      {"1 + 2^-64 ties to even, down", Op::kAdd, one, Bits(kBiasOne - 64, kOne), one},
      {"(1 + 2^-63) + 2^-64 ties to even, up", Op::kAdd, Bits(kBiasOne, kOne | 1),
       Bits(kBiasOne - 64, kOne), Bits(kBiasOne, kOne | 2)},
      {"1 + 2^-60 keeps all 64 bits", Op::kAdd, one, Bits(kBiasOne - 60, kOne),
       Bits(kBiasOne, kOne | 8)},
      {"1 - 1 is +0", Op::kSub, one, one, zero},
      {"-0 + -0 is -0", Op::kAdd, Bits(0x8000, 0), Bits(0x8000, 0), Bits(0x8000, 0)},
      {"-1 x 0 is -0", Op::kMul, Bits(0x8000 | kBiasOne, kOne), zero, Bits(0x8000, 0)},
      {"(1 + 2^-32)^2 ties to even", Op::kMul, Bits(kBiasOne, kOne | (kOne >> 32)),
       Bits(kBiasOne, kOne | (kOne >> 32)), Bits(kBiasOne, kOne | (kOne >> 31))},
      {"(1 + 2^-63)^2 drops 2^-126", Op::kMul, Bits(kBiasOne, kOne | 1), Bits(kBiasOne, kOne | 1),
       Bits(kBiasOne, kOne | 2)},
      {"1 / 3 rounds up", Op::kDiv, one, Bits(kBiasOne + 1, 0xC000000000000000),
       Bits(kBiasOne - 2, 0xAAAAAAAAAAAAAAAB)},
      {"1 / 0 is +infinity", Op::kDiv, one, zero, Bits(0x7FFF, kOne)},
      {"sqrt 2", Op::kSqrt, Bits(kBiasOne + 1, kOne), zero, Bits(kBiasOne, 0xB504F333F9DE6484)},
      {"sqrt -0 is -0", Op::kSqrt, Bits(0x8000, 0), zero, Bits(0x8000, 0)},
      {"largest x 2 overflows to infinity", Op::kMul, Bits(0x7FFE, ~uint64_t{0}),
       Bits(kBiasOne + 1, kOne), Bits(0x7FFF, kOne)},
      {"smallest normal / 2 is subnormal", Op::kDiv, min_normal, Bits(kBiasOne + 1, kOne),
       Bits(0, kOne >> 1)},
      {"smallest subnormal / 2 ties to zero", Op::kMul, min_subnormal, half, zero},
      {"smallest subnormal x 1.5 ties to two", Op::kMul, min_subnormal,
       Bits(kBiasOne, 0xC000000000000000), Bits(0, 2)},
      {"subnormals add exactly", Op::kAdd, min_subnormal, min_subnormal, Bits(0, 2)},
      {"rounding up out of the subnormals", Op::kMul, min_normal, Bits(kBiasOne - 1, ~uint64_t{0}),
       min_normal},
  };
  for (const Case& c : cases) {
    const X87Bits got =
        field::ToX87Bits(Apply(c.op, field::FromX87Bits(c.a), field::FromX87Bits(c.b)));
    EXPECT_EQ(Hex(got), Hex(c.expected)) << c.what;
  }
  // 0/0, the root of -1 and infinity minus infinity must give a NaN; its sign and payload are left
  // open, so these stay out of the table of exact patterns.
  EXPECT_TRUE(IsNaN(field::ToX87Bits(field::ExtDiv(Value(0, 0), Value(0, 0)))));
  EXPECT_TRUE(IsNaN(field::ToX87Bits(field::ExtSqrt(Value(0x8000 | kBiasOne, kOne)))));
  EXPECT_TRUE(IsNaN(field::ToX87Bits(field::ExtSub(Value(0x7FFF, kOne), Value(0x7FFF, kOne)))));
}

TEST(WorkingPrecision, ExactConversionsAndComparisons) {
  // 100 is 1.5625 x 2^6, and 0xC8 in the top byte is 1.5625 with the leading bit explicit.
  EXPECT_EQ(Hex(field::ToX87Bits(field::ExtFromInt(100))), Hex(Bits(kBiasOne + 6, 0xC8ull << 56)));
  // The magnitude 2^63 does not fit a positive int64_t, so a conversion that negates first as a
  // signed number would overflow here.
  EXPECT_EQ(Hex(field::ToX87Bits(field::ExtFromInt(INT64_MIN))),
            Hex(Bits(0x8000 | (kBiasOne + 63), kOne)));
  EXPECT_EQ(Hex(field::ToX87Bits(field::ExtFromInt(-1))), Hex(Bits(0x8000 | kBiasOne, kOne)));
  EXPECT_EQ(Hex(field::ToX87Bits(field::ExtFromInt(0))), Hex(Bits(0, 0)));
  EXPECT_EQ(Hex(field::ToX87Bits(field::ExtFromSingle(10.0f))),
            Hex(Bits(kBiasOne + 3, 0xA0ull << 56)));
  // The literal rounds to the smallest subnormal single, 2^-149. In the wider exponent range it is
  // a normal number, so its top bit must be set.
  EXPECT_EQ(Hex(field::ToX87Bits(field::ExtFromSingle(1e-45f))), Hex(Bits(kBiasOne - 149, kOne)));

  const Extended minus_zero = Value(0x8000, 0), zero = Value(0, 0),
                 nan = Value(0x7FFF, 3 * (kOne >> 1));
  const Extended one = field::ExtFromInt(1), minus_two = field::ExtFromInt(-2);
  EXPECT_TRUE(field::ExtEqual(zero, minus_zero));
  EXPECT_FALSE(field::ExtLess(minus_zero, zero));
  EXPECT_TRUE(field::ExtLess(minus_two, one));
  EXPECT_TRUE(field::ExtGreater(field::ExtAbs(minus_two), one));
  EXPECT_TRUE(field::ExtLess(minus_two, field::ExtNegate(one)));
  EXPECT_TRUE(field::ExtLess(Value(0, 1), Value(1, kOne)));  // subnormal below normal
  // A NaN is unordered: less, greater and equal are all false, even against itself. Code that
  // takes "not less" to mean "greater or equal" goes wrong on it.
  EXPECT_FALSE(field::ExtLess(nan, one));
  EXPECT_FALSE(field::ExtGreater(nan, one));
  EXPECT_FALSE(field::ExtEqual(nan, nan));
}

#if EQUIPOT_EXTENDED_AS_PARTS && EQUIPOT_HAVE_X87_REFERENCE

// Has the bits-in, bits-out shape that CompareWithX87 calls, so both sides start from the same
// patterns.
X87Bits ApplyBits(Op op, const X87Bits& a, const X87Bits& b) {
  return field::ToX87Bits(Apply(op, field::FromX87Bits(a), field::FromX87Bits(b)));
}

// EQUIPOT_SWEEP_OPERANDS raises the number of random pairs (see tests/field/README.md).
long SweepPairs() { return CountFromEnvironment("EQUIPOT_SWEEP_OPERANDS", 1'000'000); }

// Runs one operator and the three comparisons on the same pair. Differences are gathered in
// failures instead of being asserted one by one, so a long sweep ends in one count and the first
// example.
void Check(Op op, const X87Bits& a, const X87Bits& b, Mismatches& failures) {
  CompareWithX87(op, a, b, ApplyBits, failures);
  CompareOrderWithX87(
      a, b,
      [](const X87Bits& x, const X87Bits& y) {
        return field::ExtLess(field::FromX87Bits(x), field::FromX87Bits(y));
      },
      [](const X87Bits& x, const X87Bits& y) {
        return field::ExtGreater(field::FromX87Bits(x), field::FromX87Bits(y));
      },
      [](const X87Bits& x, const X87Bits& y) {
        return field::ExtEqual(field::FromX87Bits(x), field::FromX87Bits(y));
      },
      failures);
}

TEST(SoftWorkingPrecision, AgreesWithTheX87OnEdgeOperands) {
  const std::vector<X87Bits> edges = EdgeOperands();
  Mismatches failures;
  // Both orders of each pair are visited, which matters for subtraction and division.
  for (const X87Bits& a : edges) {
    for (const X87Bits& b : edges) {
      for (Op op : {Op::kAdd, Op::kSub, Op::kMul, Op::kDiv}) Check(op, a, b, failures);
    }
    // The square root takes one operand, so it runs once per a, outside the inner loop.
    Check(Op::kSqrt, a, a, failures);
  }
  EXPECT_EQ(failures.count, 0) << failures.first;
}

TEST(SoftWorkingPrecision, AgreesWithTheX87OnRandomOperands) {
  const uint64_t seed = SweepSeed(20240601);
  OperandSource source(seed);
  Mismatches failures;
  const long pairs = SweepPairs();
  for (long n = 0; n < pairs; ++n) {
    const X87Bits a = source.Next();
    // a is drawn first because the source is handed it when drawing b. Changing the order or
    // number of draws changes the operands a given seed stands for.
    const X87Bits b = source.Next(&a);
    for (Op op : kAllOps) Check(op, a, b, failures);
  }
  // To meet the same mismatch again, a run needs this seed and at least as many pairs as it took
  // to reach it.
  EXPECT_EQ(failures.count, 0) << field::WorkingPrecisionName(field::kWorkingPrecision) << ", seed "
                               << seed << " (EQUIPOT_SWEEP_SEED reproduces it)\n"
                               << failures.first;
}

#else

// Stands in where the comparison cannot be built, so the run reports a skip with its reason
// instead of silently lacking the test.
TEST(SoftWorkingPrecision, AgreesWithTheX87) {
  GTEST_SKIP() << "needs a software working precision on an x87 machine "
                  "(field_portable_tests, field_mpfr_tests)";
}

#endif

TEST(WorkingPrecision, TakingApartAndPuttingTogetherIsExact) {
  OperandSource source(99);
  std::vector<X87Bits> operands = EdgeOperands();
  for (int n = 0; n < 100000; ++n) operands.push_back(source.Next());
  for (const X87Bits& bits : operands) {
    const Extended x = field::FromX87Bits(bits);
    const field::ExtParts p = field::Decompose(x);
    // NaNs are left out, as their bits are not required to survive the round trip.
    if (p.kind == field::ExtKind::kNaN) continue;
    ASSERT_EQ(Hex(field::ToX87Bits(field::Compose(p))), Hex(bits));
    if (p.kind == field::ExtKind::kFinite) {
      // Finite parts are normalised even when the stored number was subnormal. A zero significand
      // could not meet this, so a zero must have a kind other than kFinite.
      ASSERT_NE(p.significand >> 63, 0u) << Hex(bits);
    }
  }
  // The single low bit moves up 63 places to the top, and the exponent falls from -16382 to -16445
  // to make up for it.
  const field::ExtParts tiny = field::Decompose(Value(0, 1));
  EXPECT_EQ(tiny.exponent, -16445);
  EXPECT_EQ(tiny.significand, kOne);
}

}  // namespace
