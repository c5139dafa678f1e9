// The portable extended arithmetic against the x87, operation by operation:
// every pair of edge operands, then random operands weighted to the corners
// (ties, subnormal inputs and results, overflow and underflow, exact
// cancellation, signed zeros, division by zero, roots of negatives).
#include "field/portable_extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/extended/x87_reference.h"

namespace {

using field::ExtParts;
using field::X87Bits;
using namespace x87_reference;

#if EQUIPOT_HAVE_X87_REFERENCE

X87Bits PortableApply(Op op, const X87Bits& a, const X87Bits& b) {
  const ExtParts x = field::PartsFromX87Bits(a), y = field::PartsFromX87Bits(b);
  switch (op) {
    case Op::kAdd:
      return field::X87BitsFromParts(field::PortableAdd(x, y));
    case Op::kSub:
      return field::X87BitsFromParts(field::PortableSub(x, y));
    case Op::kMul:
      return field::X87BitsFromParts(field::PortableMul(x, y));
    case Op::kDiv:
      return field::X87BitsFromParts(field::PortableDiv(x, y));
    case Op::kSqrt:
      return field::X87BitsFromParts(field::PortableSqrt(x));
  }
  return a;
}

// Operand pairs per operation; EQUIPOT_SWEEP_OPERANDS sets it for a long run.
long SweepPairs() { return CountFromEnvironment("EQUIPOT_SWEEP_OPERANDS", 200'000); }

class PortableAgainstX87 : public testing::TestWithParam<Op> {};

TEST_P(PortableAgainstX87, EveryPairOfEdgeOperands) {
  const Op op = GetParam();
  const std::vector<X87Bits> edges = EdgeOperands();
  Mismatches mismatches;
  for (const X87Bits& a : edges) {
    for (const X87Bits& b : edges) CompareWithX87(op, a, b, PortableApply, mismatches);
  }
  EXPECT_EQ(mismatches.count, 0) << mismatches.first;
}

TEST_P(PortableAgainstX87, RandomOperands) {
  const Op op = GetParam();
  const uint64_t seed = SweepSeed(20240601 + static_cast<uint64_t>(op));
  OperandSource source(seed);
  const long pairs = SweepPairs();
  Mismatches mismatches;
  for (long n = 0; n < pairs; ++n) {
    const X87Bits a = source.Next();
    const X87Bits b = source.Next(&a);
    CompareWithX87(op, a, b, PortableApply, mismatches);
  }
  EXPECT_EQ(mismatches.count, 0) << OpName(op) << ": " << mismatches.count << " of " << pairs
                                 << " pairs differ, seed " << seed
                                 << " (EQUIPOT_SWEEP_SEED reproduces it)\n"
                                 << mismatches.first;
  RecordProperty("pairs", std::to_string(pairs));
  RecordProperty("mismatches", std::to_string(mismatches.count));
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, PortableAgainstX87, testing::ValuesIn(kAllOps),
                         [](const testing::TestParamInfo<Op>& param) {
                           return std::string(OpName(param.param));
                         });

TEST(PortableExtended, ComparesAndConvertsAsTheX87Does) {
  const uint64_t seed = SweepSeed(7);
  OperandSource source(seed);
  const long pairs = SweepPairs();
  Mismatches mismatches;
  const auto less = [](const X87Bits& a, const X87Bits& b) {
    return field::PartsLess(field::PartsFromX87Bits(a), field::PartsFromX87Bits(b));
  };
  const auto greater = [&](const X87Bits& a, const X87Bits& b) { return less(b, a); };
  const auto equal = [](const X87Bits& a, const X87Bits& b) {
    return field::PartsEqual(field::PartsFromX87Bits(a), field::PartsFromX87Bits(b));
  };
  for (const X87Bits& a : EdgeOperands()) {
    for (const X87Bits& b : EdgeOperands())
      CompareOrderWithX87(a, b, less, greater, equal, mismatches);
  }
  for (long n = 0; n < pairs; ++n) {
    const X87Bits a = source.Next();
    CompareOrderWithX87(a, source.Next(&a), less, greater, equal, mismatches);
  }
  std::mt19937_64 rng(seed);
  for (long n = 0; n < pairs; ++n) {
    const auto i = static_cast<int64_t>(rng() >> (rng() % 64));
    const int64_t signed_i = (rng() & 1) ? -i : i;
    if (field::X87BitsFromParts(field::PartsFromInt(signed_i)) !=
        HardwareBits(static_cast<long double>(signed_i))) {
      mismatches.Note("integer " + std::to_string(signed_i));
    }
    const auto f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    if (!SameResult(field::X87BitsFromParts(field::PartsFromSingle(f)),
                    HardwareBits(static_cast<long double>(f)))) {
      mismatches.Note("single " + std::to_string(std::bit_cast<uint32_t>(f)));
    }
  }
  EXPECT_EQ(mismatches.count, 0) << mismatches.count << " mismatches, seed " << seed << "\n"
                                 << mismatches.first;
  RecordProperty("pairs", std::to_string(pairs));
  RecordProperty("mismatches", std::to_string(mismatches.count));
}

#else

TEST(PortableExtended, AgreesWithTheX87) {
  GTEST_SKIP() << "no x87 here to compare with; the field tests check the rounding vectors";
}

#endif

}  // namespace
