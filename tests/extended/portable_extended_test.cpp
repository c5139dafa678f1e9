// The portable extended arithmetic against the x87 and against MPFR, where
// each is there, operation by operation: every pair of edge operands, then
// random operands weighted to the corners (ties, subnormal inputs and
// results, overflow and underflow, exact cancellation, signed zeros,
// division by zero, roots of negatives).
#include "field/portable_extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/extended/x87_reference.h"

#ifdef EQUIPOT_WORKING_PRECISION_MPFR
#include "field/working_precision.h"
#endif

namespace {

using field::ExtParts;
using field::X87Bits;
using namespace x87_reference;

// Runs the portable extended arithmetic and a reference on the same 80-bit encodings and fails
// where the results differ. PortableApply and MpfrApply have the same shape as HardwareApply, so
// the two Compare templates accept either reference. Each parameterised suite sends every
// operation through an edge sweep and a random sweep, gathering differences in a Mismatches that
// is asserted once at the end. The preprocessor decides which references exist; without the x87
// one skipped test stands in its place.
[[maybe_unused]] X87Bits PortableApply(Op op, const X87Bits& a, const X87Bits& b) {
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
[[maybe_unused]] long SweepPairs() {
  return CountFromEnvironment("EQUIPOT_SWEEP_OPERANDS", 200'000);
}

// Ends each instance's name in "add", "sub" and so on instead of an index. With neither reference
// compiled in nothing uses it, hence the attribute.
[[maybe_unused]] std::string TestName(const testing::TestParamInfo<Op>& param) {
  return OpName(param.param);
}

// Every pair of edge operands through op, against the reference.
template <typename Reference>
void CompareOnEdgeOperands(Op op, Reference reference, const char* reference_name) {
  // Each sign gives 6 special values and 16 exponents by 6 significands, so 2 * (6 + 96) = 204
  // operands and 41,616 ordered pairs. Both orders matter for sub and div; sqrt ignores b and
  // repeats each root.
  const std::vector<X87Bits> edges = EdgeOperands();
  Mismatches mismatches;
  for (const X87Bits& a : edges) {
    for (const X87Bits& b : edges) {
      CompareOperation(op, a, b, PortableApply, reference, reference_name, mismatches);
    }
  }
  // Note counts every mismatch but keeps the text of the first eight only, so a broad failure
  // stays readable.
  EXPECT_EQ(mismatches.count, 0) << mismatches.first;
}

// SweepPairs() random pairs through op, against the reference.
template <typename Reference>
void CompareOnRandomOperands(Op op, Reference reference, const char* reference_name) {
  // Adding the enum value, 0 for add up to 4 for sqrt, gives each operation its own operands.
  // EQUIPOT_SWEEP_SEED replaces the whole sum, so all operations then share one seed.
  const uint64_t seed = SweepSeed(20240601 + static_cast<uint64_t>(op));
  OperandSource source(seed);
  const long pairs = SweepPairs();
  Mismatches mismatches;
  for (long n = 0; n < pairs; ++n) {
    const X87Bits a = source.Next();
    // Drawn after a, because the source can then return the same magnitude, a value 63 to 66
    // binary places below it, or a nearby exponent; cancellation and ties depend on that.
    const X87Bits b = source.Next(&a);
    CompareOperation(op, a, b, PortableApply, reference, reference_name, mismatches);
  }
  EXPECT_EQ(mismatches.count, 0) << OpName(op) << ": " << mismatches.count << " of " << pairs
                                 << " pairs differ from " << reference_name << ", seed " << seed
                                 << " (EQUIPOT_SWEEP_SEED reproduces it)\n"
                                 << mismatches.first;
  testing::Test::RecordProperty("pairs", std::to_string(pairs));
  testing::Test::RecordProperty("mismatches", std::to_string(mismatches.count));
}

#if EQUIPOT_HAVE_X87_REFERENCE

class PortableAgainstX87 : public testing::TestWithParam<Op> {};

TEST_P(PortableAgainstX87, EveryPairOfEdgeOperands) {
  CompareOnEdgeOperands(GetParam(), HardwareApply, "x87");
}

TEST_P(PortableAgainstX87, RandomOperands) {
  CompareOnRandomOperands(GetParam(), HardwareApply, "x87");
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, PortableAgainstX87, testing::ValuesIn(kAllOps), TestName);

TEST(PortableExtended, ComparesAndConvertsAsTheX87Does) {
  const uint64_t seed = SweepSeed(7);
  OperandSource source(seed);
  const long pairs = SweepPairs();
  Mismatches mismatches;
  const auto less = [](const X87Bits& a, const X87Bits& b) {
    return field::PartsLess(field::PartsFromX87Bits(a), field::PartsFromX87Bits(b));
  };
  // Swapping the operands checks PartsLess in both directions; with a NaN on either side both must
  // be false.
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
    // The shift of 0 to 63 spreads the magnitudes over all bit lengths: a shift of 60 leaves 0 to
    // 15, while a shift of 0 keeps all 64 bits, so i can already be negative.
    const auto i = static_cast<int64_t>(rng() >> (rng() % 64));
    const int64_t signed_i = (rng() & 1) ? -i : i;
    // A 64-bit significand holds every int64_t exactly, so neither rounding nor a NaN can arise
    // and the encodings must match bit for bit.
    if (field::X87BitsFromParts(field::PartsFromInt(signed_i)) !=
        HardwareBits(static_cast<long double>(signed_i))) {
      mismatches.Note("integer " + std::to_string(signed_i));
    }
    // Takes any 32-bit pattern, so infinities, NaNs and subnormal singles occur too. SameResult
    // then compares NaNs by sign alone.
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

TEST(PortableExtended, AgreesWithTheX87) { GTEST_SKIP() << "no x87 here to compare with"; }

#endif

#ifdef EQUIPOT_WORKING_PRECISION_MPFR

// Converts to field::Extended and back around the operation, so a fault in either conversion would
// also show up as a mismatch.
X87Bits MpfrApply(Op op, const X87Bits& a, const X87Bits& b) {
  const field::Extended x = field::FromX87Bits(a), y = field::FromX87Bits(b);
  switch (op) {
    case Op::kAdd:
      return field::ToX87Bits(field::ExtAdd(x, y));
    case Op::kSub:
      return field::ToX87Bits(field::ExtSub(x, y));
    case Op::kMul:
      return field::ToX87Bits(field::ExtMul(x, y));
    case Op::kDiv:
      return field::ToX87Bits(field::ExtDiv(x, y));
    case Op::kSqrt:
      return field::ToX87Bits(field::ExtSqrt(x));
  }
  return a;
}

// The reference where there is no x87 (ARM, for one).
class PortableAgainstMpfr : public testing::TestWithParam<Op> {};

TEST_P(PortableAgainstMpfr, EveryPairOfEdgeOperands) {
  CompareOnEdgeOperands(GetParam(), MpfrApply, "MPFR");
}

TEST_P(PortableAgainstMpfr, RandomOperands) {
  CompareOnRandomOperands(GetParam(), MpfrApply, "MPFR");
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, PortableAgainstMpfr, testing::ValuesIn(kAllOps), TestName);

#endif

}  // namespace
