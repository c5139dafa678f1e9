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

namespace {

using field::Extended;
using field::X87Bits;

X87Bits Bits(uint16_t sign_exponent, uint64_t significand) {
  X87Bits b{};
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(significand >> (8 * i));
  b[8] = static_cast<uint8_t>(sign_exponent);
  b[9] = static_cast<uint8_t>(sign_exponent >> 8);
  return b;
}
Extended Value(uint16_t sign_exponent, uint64_t significand) {
  return field::FromX87Bits(Bits(sign_exponent, significand));
}

std::string Hex(const X87Bits& b) {
  uint64_t m = 0;
  for (int i = 7; i >= 0; --i) m = (m << 8) | b[i];
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", b[8] | (b[9] << 8),
                static_cast<unsigned long long>(m));
  return text;
}

bool IsNaN(const X87Bits& b) {
  uint64_t m = 0;
  for (int i = 7; i >= 0; --i) m = (m << 8) | b[i];
  return ((b[8] | (b[9] << 8)) & 0x7FFF) == 0x7FFF && m != uint64_t{1} << 63;
}

constexpr uint64_t kOne = uint64_t{1} << 63;
constexpr uint16_t kBiasOne = 0x3FFF;

enum class Op { kAdd, kSub, kMul, kDiv, kSqrt };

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

TEST(WorkingPrecision, RoundsEachOperationToNearestEven) {
  struct Case {
    const char* what;
    Op op;
    X87Bits a, b, expected;
  };
  const X87Bits one = Bits(kBiasOne, kOne);
  const X87Bits zero = Bits(0, 0);
  const X87Bits min_normal = Bits(1, kOne);
  const X87Bits min_subnormal = Bits(0, 1);
  const X87Bits half = Bits(kBiasOne - 1, kOne);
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
  EXPECT_TRUE(IsNaN(field::ToX87Bits(field::ExtDiv(Value(0, 0), Value(0, 0)))));
  EXPECT_TRUE(IsNaN(field::ToX87Bits(field::ExtSqrt(Value(0x8000 | kBiasOne, kOne)))));
  EXPECT_TRUE(IsNaN(field::ToX87Bits(field::ExtSub(Value(0x7FFF, kOne), Value(0x7FFF, kOne)))));
}

TEST(WorkingPrecision, ExactConversionsAndComparisons) {
  EXPECT_EQ(Hex(field::ToX87Bits(field::ExtFromInt(100))), Hex(Bits(kBiasOne + 6, 0xC8ull << 56)));
  EXPECT_EQ(Hex(field::ToX87Bits(field::ExtFromInt(INT64_MIN))),
            Hex(Bits(0x8000 | (kBiasOne + 63), kOne)));
  EXPECT_EQ(Hex(field::ToX87Bits(field::ExtFromInt(-1))), Hex(Bits(0x8000 | kBiasOne, kOne)));
  EXPECT_EQ(Hex(field::ToX87Bits(field::ExtFromInt(0))), Hex(Bits(0, 0)));
  EXPECT_EQ(Hex(field::ToX87Bits(field::ExtFromSingle(10.0f))),
            Hex(Bits(kBiasOne + 3, 0xA0ull << 56)));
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
  EXPECT_FALSE(field::ExtLess(nan, one));
  EXPECT_FALSE(field::ExtGreater(nan, one));
  EXPECT_FALSE(field::ExtEqual(nan, nan));
}

// Valid encodings only: the x87 treats unnormals as invalid operands.
class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : rng_(seed) {}

  X87Bits Next(const X87Bits* near = nullptr) {
    const uint16_t sign = (rng_() & 1) ? 0x8000 : 0;
    int biased = 0;
    switch (rng_() % 6) {
      case 0:  // anywhere
        biased = static_cast<int>(rng_() % 0x7FFF);
        break;
      case 1:  // ordinary sizes
        biased = kBiasOne - 80 + static_cast<int>(rng_() % 160);
        break;
      case 2:  // around the subnormals
        biased = static_cast<int>(rng_() % 140);
        break;
      case 3:  // around overflow
        biased = 0x7FFE - static_cast<int>(rng_() % 140);
        break;
      default:  // close to the other operand: cancellation and ties
        biased = near ? ((near->at(8) | (near->at(9) << 8)) & 0x7FFF) - 70 +
                            static_cast<int>(rng_() % 140)
                      : kBiasOne;
        break;
    }
    biased = std::clamp(biased, 0, 0x7FFE);
    uint64_t m = Significand();
    if (biased == 0) {
      m >>= 1 + rng_() % 63;  // subnormal, integer bit clear
    } else {
      m |= kOne;
    }
    return Bits(static_cast<uint16_t>(sign | biased), m);
  }

 private:
  uint64_t Significand() {
    switch (rng_() % 5) {
      case 0:  // few bits set: exact results and exact ties
        return (rng_() & 0xFFFF) << (rng_() % 48);
      case 1:  // a run of ones
        return ~uint64_t{0} << (rng_() % 64);
      case 2:
        return ~uint64_t{0} >> (rng_() % 64);
      default:
        return rng_();
    }
  }
  std::mt19937_64 rng_;
};

std::vector<X87Bits> EdgeOperands() {
  std::vector<X87Bits> edges;
  const uint16_t exponents[] = {0,      1,      2,      63,     64,     0x3F7E,
                                0x3F7F, 0x3FBE, 0x3FBF, 0x3FFE, 0x3FFF, 0x4000,
                                0x4005, 0x407E, 0x407F, 0x7FFD, 0x7FFE};
  const uint64_t significands[] = {
      kOne, kOne | 1, ~uint64_t{0}, 0xC000000000000000, 0xF333333333333333, kOne | (kOne >> 40)};
  for (uint16_t sign : {uint16_t{0}, uint16_t{0x8000}}) {
    edges.push_back(Bits(sign, 0));                  // zero
    edges.push_back(Bits(sign, 1));                  // smallest subnormal
    edges.push_back(Bits(sign, ~uint64_t{0} >> 1));  // largest subnormal
    edges.push_back(Bits(sign | 0x7FFF, kOne));      // infinity
    for (uint16_t e : exponents) {
      if (e == 0) continue;
      for (uint64_t m : significands) edges.push_back(Bits(sign | e, m));
    }
  }
  edges.push_back(Bits(0x7FFF, 0xC000000000000000));  // a quiet NaN
  return edges;
}

#if EQUIPOT_SOFT_FLOAT && (defined(__x86_64__) || defined(__i386__))

long double Hardware(const X87Bits& b) {
  long double v = 0.0L;
  std::memcpy(&v, b.data(), b.size());
  return v;
}
X87Bits HardwareBits(long double v) {
  X87Bits b;
  std::memcpy(b.data(), &v, b.size());
  return b;
}

X87Bits HardwareApply(Op op, long double a, long double b) {
  volatile long double r = 0.0L;  // keeps the compiler from folding across cases
  switch (op) {
    case Op::kAdd:
      r = a + b;
      break;
    case Op::kSub:
      r = a - b;
      break;
    case Op::kMul:
      r = a * b;
      break;
    case Op::kDiv:
      r = a / b;
      break;
    case Op::kSqrt:
      r = __builtin_sqrtl(a);
      break;
  }
  return HardwareBits(r);
}

// Equal encodings, or NaN both (sign and payload are not compared).
bool SameResult(const X87Bits& a, const X87Bits& b) { return (IsNaN(a) && IsNaN(b)) || a == b; }

struct SweepFailures {
  int count = 0;
  std::string first;
  void Note(const std::string& what) {
    if (count++ < 8) first += what + "\n";
  }
};

void Check(Op op, const X87Bits& a, const X87Bits& b, SweepFailures& failures) {
  const X87Bits soft = field::ToX87Bits(Apply(op, field::FromX87Bits(a), field::FromX87Bits(b)));
  const X87Bits hard = HardwareApply(op, Hardware(a), Hardware(b));
  if (!SameResult(soft, hard)) {
    failures.Note("op " + std::to_string(static_cast<int>(op)) + " " + Hex(a) + " " + Hex(b) +
                  ": soft " + Hex(soft) + " hard " + Hex(hard));
  }
  const Extended x = field::FromX87Bits(a), y = field::FromX87Bits(b);
  const long double hx = Hardware(a), hy = Hardware(b);
  if (field::ExtLess(x, y) != (hx < hy) || field::ExtGreater(x, y) != (hx > hy) ||
      field::ExtEqual(x, y) != (hx == hy)) {
    failures.Note("comparison " + Hex(a) + " " + Hex(b));
  }
}

// EQUIPOT_SWEEP_OPERANDS raises the number of random pairs (see tests/field/README.md).
long SweepPairs() {
  const char* text = std::getenv("EQUIPOT_SWEEP_OPERANDS");
  return text ? std::atol(text) : 1'000'000;
}

TEST(SoftWorkingPrecision, AgreesWithTheX87OnEdgeOperands) {
  const std::vector<X87Bits> edges = EdgeOperands();
  SweepFailures failures;
  for (const X87Bits& a : edges) {
    for (const X87Bits& b : edges) {
      for (Op op : {Op::kAdd, Op::kSub, Op::kMul, Op::kDiv}) Check(op, a, b, failures);
    }
    Check(Op::kSqrt, a, a, failures);
  }
  EXPECT_EQ(failures.count, 0) << failures.first;
}

TEST(SoftWorkingPrecision, AgreesWithTheX87OnRandomOperands) {
  OperandSource source(20240601);
  SweepFailures failures;
  const long pairs = SweepPairs();
  for (long n = 0; n < pairs; ++n) {
    const X87Bits a = source.Next();
    const X87Bits b = source.Next(&a);
    for (Op op : {Op::kAdd, Op::kSub, Op::kMul, Op::kDiv, Op::kSqrt}) Check(op, a, b, failures);
  }
  EXPECT_EQ(failures.count, 0) << failures.first;
}

TEST(SoftWorkingPrecision, ConvertsIntegersAndSinglesAsTheX87Does) {
  std::mt19937_64 rng(7);
  int failures = 0;
  for (int n = 0; n < 200000; ++n) {
    const auto i = static_cast<int64_t>(rng() >> (rng() % 64));
    const int64_t signed_i = (rng() & 1) ? -i : i;
    failures += field::ToX87Bits(field::ExtFromInt(signed_i)) !=
                HardwareBits(static_cast<long double>(signed_i));
    const auto f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    if (!std::isnan(f)) {
      failures +=
          field::ToX87Bits(field::ExtFromSingle(f)) != HardwareBits(static_cast<long double>(f));
    }
  }
  EXPECT_EQ(failures, 0);
}

#else

TEST(SoftWorkingPrecision, AgreesWithTheX87) {
  GTEST_SKIP() << "needs the software working precision on an x87 machine (field_soft_tests)";
}

#endif

TEST(WorkingPrecision, TakingApartAndPuttingTogetherIsExact) {
  OperandSource source(99);
  std::vector<X87Bits> operands = EdgeOperands();
  for (int n = 0; n < 100000; ++n) operands.push_back(source.Next());
  for (const X87Bits& bits : operands) {
    const Extended x = field::FromX87Bits(bits);
    const field::ExtParts p = field::Decompose(x);
    if (p.kind == field::ExtKind::kNaN) continue;
    ASSERT_EQ(Hex(field::ToX87Bits(field::Compose(p))), Hex(bits));
    if (p.kind == field::ExtKind::kFinite) {
      ASSERT_NE(p.significand >> 63, 0u) << Hex(bits);
    }
  }
  const field::ExtParts tiny = field::Decompose(Value(0, 1));
  EXPECT_EQ(tiny.exponent, -16445);
  EXPECT_EQ(tiny.significand, kOne);
}

}  // namespace
