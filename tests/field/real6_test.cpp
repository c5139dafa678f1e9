// The six-byte real: the rounding of every store, the conversions and the
// fatal overflow, checked against the format's bytes.
#include "field/real6.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using field::Extended;
using field::Real6Bytes;

// The leading significand bit, which a normalised value must have set; at exponent 0 it alone
// stands for 1.
constexpr uint64_t kOne = uint64_t{1} << 63;

// (-1)^negative x significand x 2^(exponent - 63), significand normalised.
Extended Finite(bool negative, int exponent, uint64_t significand) {
  return field::Compose({field::ExtKind::kFinite, negative, exponent, significand});
}

std::string Hex6(const Real6Bytes& b) {
  char text[24];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4],
                b[5]);
  return text;
}

TEST(Real6, StoresRoundAsTheFormatDoes) {
  struct Case {
    const char* what;
    Extended x;
    Real6Bytes expected;
  };
  // Byte 0 is the exponent plus 129; bytes 1 to 5 hold 39 fraction bits, low byte first, with the
  // sign in the top bit of byte 5. So 100 = 1.5625 x 2^6 gives 0x87 and 0x48. The lowest kept bit
  // is bit 24 of the significand, which makes kOne >> 40, bit 23, the first dropped one.
  const Case cases[] = {
      {"100", field::ExtFromInt(100), {0x87, 0, 0, 0, 0, 0x48}},
      {"-100", field::ExtFromInt(-100), {0x87, 0, 0, 0, 0, 0xC8}},
      {"1", field::ExtFromInt(1), {0x81, 0, 0, 0, 0, 0}},
      {"1 + 2^-40, a tie, goes away from zero",
       Finite(false, 0, kOne | (kOne >> 40)),
       {0x81, 0x01, 0, 0, 0, 0}},
      {"-(1 + 2^-40) goes away from zero too",
       Finite(true, 0, kOne | (kOne >> 40)),
       {0x81, 0x01, 0, 0, 0, 0x80}},
      {"1 + 2^-40 - 2^-63 rounds down",
       Finite(false, 0, (kOne | (kOne >> 40)) - 1),
       {0x81, 0, 0, 0, 0, 0}},
      {"bits below the first dropped one are not looked at",
       Finite(false, 0, kOne | (kOne >> 41) | 1),
       {0x81, 0, 0, 0, 0, 0}},
      {"the carry into the exponent", Finite(false, 0, ~uint64_t{0}), {0x82, 0, 0, 0, 0, 0}},
      {"2^-128, the smallest", Finite(false, -128, kOne), {0x01, 0, 0, 0, 0, 0}},
      {"(2 - 2^-63) x 2^-129 is zero though rounding would reach 2^-128",
       Finite(false, -129, ~uint64_t{0}),
       {0, 0, 0, 0, 0, 0}},
      {"negative tiny values lose their sign", Finite(true, -200, kOne), {0, 0, 0, 0, 0, 0}},
      {"an extended subnormal",
       field::FromX87Bits({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       {0, 0, 0, 0, 0, 0}},
      {"-0", field::ExtNegate(field::ExtFromInt(0)), {0, 0, 0, 0, 0, 0}},
      {"the largest", Finite(false, 126, ~uint64_t{0} << 24), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"the largest by rounding down",
       Finite(false, 126, (~uint64_t{0} << 24) | 0x7FFFFF),
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"the extended value nearest 0.95",
       Finite(false, -1, 0xF333333333333333),
       {0x80, 0x33, 0x33, 0x33, 0x33, 0x73}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex6(field::ToBytes(field::ToReal6(c.x))), Hex6(c.expected)) << c.what;
  }
}

TEST(Real6, OverflowIsFatal) {
  struct Case {
    const char* what;
    Extended x;
  };
  // Exponent byte 0xFF stands for 2^126, the highest power there is. In the first case bit 23 is
  // set, so the 40 kept ones carry into 2^127; infinity and NaN have no six-byte form.
  const Case cases[] = {
      {"(2 - 2^-41) x 2^126 carries into 2^127", Finite(false, 126, ~uint64_t{0} << 22)},
      {"2^127", Finite(false, 127, kOne)},
      {"-2^200", Finite(true, 200, kOne)},
      {"infinity", field::ExtDiv(field::ExtFromInt(1), field::ExtFromInt(0))},
      {"NaN", field::ExtDiv(field::ExtFromInt(0), field::ExtFromInt(0))},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(field::ToReal6(c.x), field::FloatingPointOverflow) << c.what;
  }
  // The loop above has already required 2^127 to throw, so this block looks only at the message.
  // Catching std::runtime_error also requires the exception to derive from it; otherwise it would
  // escape and fail the test.
  try {
    field::ToReal6(Finite(false, 127, kOne));
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("overflow"), std::string::npos);
  }
}

// The rounding on the bits and the rounding by splitting, over the cases where
// a fault would show: every pattern of the bits around the first dropped one
// (ties, one below, one above, the carry into the exponent), at the edges of
// the range and across it, both signs, and random significands.
TEST(Real6, BothRoundingsAgree) {
  // What a rounding gave: the six bytes, or "overflow".
  auto outcome = [](field::Real6 (*round)(Extended), Extended x) {
    try {
      // An overflow becomes text too, so the two roundings must agree on when they throw as well
      // as on the bytes.
      return Hex6(field::ToBytes(round(x)));
    } catch (const field::FloatingPointOverflow&) {
      return std::string("overflow");
    }
  };
  const uint64_t low_patterns[] = {0, 1, 0x3FFFFF, 0x400000, 0x7FFFFF, 0x123456};
  // These fill the 40 kept bits. With all of them set, rounding up has to carry into the exponent.
  const uint64_t high_patterns[] = {kOne, kOne | (uint64_t{1} << 24), ~uint64_t{0} << 24,
                                    0xB504F333F9DE6484 & (~uint64_t{0} << 24)};
  std::mt19937_64 rng(11);
  // The exponents run past both ends of the format, -128 and 126, so results of zero and overflow
  // are compared too.
  for (int exponent = -140; exponent <= 130; ++exponent) {
    for (bool negative : {false, true}) {
      std::vector<uint64_t> significands;
      for (uint64_t high : high_patterns) {
        for (uint64_t dropped : {uint64_t{0}, uint64_t{1} << 23}) {
          for (uint64_t low : low_patterns) significands.push_back(high | dropped | low);
        }
      }
      for (int k = 0; k < 200; ++k) {
        uint64_t m = rng() | kOne;
        // Random bits alone would leave the low 23 clear only about once in eight million draws.
        if (k % 4 == 0) m &= ~uint64_t{0} << 23;  // a tie or a 40-bit value
        significands.push_back(m);
      }
      for (uint64_t m : significands) {
        const Extended x = Finite(negative, exponent, m);
        ASSERT_EQ(outcome(field::ToReal6BySplitting, x), outcome(field::ToReal6ByParts, x))
            << "exponent " << exponent << ", significand " << std::hex << m;
      }
    }
  }
  // Finite takes a normalised significand, so it cannot express these: the two zeros, a subnormal,
  // infinity and NaN.
  const Extended specials[] = {field::ExtFromInt(0), field::ExtNegate(field::ExtFromInt(0)),
                               field::FromX87Bits({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                               field::ExtDiv(field::ExtFromInt(1), field::ExtFromInt(0)),
                               field::ExtDiv(field::ExtFromInt(0), field::ExtFromInt(0))};
  for (const Extended& x : specials) {
    EXPECT_EQ(outcome(field::ToReal6BySplitting, x), outcome(field::ToReal6ByParts, x));
  }
}

TEST(Real6, IntegersConvertExactly) {
  struct Case {
    int32_t n;
    Real6Bytes expected;
  };
  // INT32_MIN is an edge because its magnitude, 2^31, does not fit in an int32_t; its exponent
  // byte is 31 + 129 = 0xA0. INT32_MAX fills only 30 of the 39 fraction bits, so the low nine are
  // 0, giving 0x00 and 0xFE.
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0}},
      {-1, {0x81, 0, 0, 0, 0, 0x80}},
      {100, {0x87, 0, 0, 0, 0, 0x48}},
      {3, {0x82, 0, 0, 0, 0, 0x40}},
      {INT32_MIN, {0xA0, 0, 0, 0, 0, 0x80}},
      {INT32_MAX, {0x9F, 0x00, 0xFE, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex6(field::ToBytes(field::IntToReal6(c.n))), Hex6(c.expected)) << c.n;
  }
  std::mt19937 rng(3);
  for (int k = 0; k < 10000; ++k) {
    // An int32_t has at most 32 significant bits, fewer than the 40 kept, so the match must be
    // exact over the whole range, negatives included.
    const auto n = static_cast<int32_t>(rng());
    ASSERT_TRUE(field::ExtEqual(field::FromReal6(field::IntToReal6(n)), field::ExtFromInt(n))) << n;
  }
}

TEST(Real6, BytesReadBackExactly) {
  // Exponent byte 0 is zero whatever the other bytes hold.
  EXPECT_TRUE(field::ExtEqual(field::FromReal6(field::Real6FromBytes({0, 1, 2, 3, 4, 0x85})),
                              field::ExtFromInt(0)));
  // Written back, such a pattern gives six zero bytes: its fraction and sign bits are not kept.
  EXPECT_EQ(Hex6(field::ToBytes(field::Real6FromBytes({0, 1, 2, 3, 4, 0x85}))),
            Hex6({0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(field::ExtEqual(field::FromReal6(field::Real6FromBytes({0x87, 0, 0, 0, 0, 0xC8})),
                              field::ExtFromInt(-100)));
  // Every nonzero pattern survives the trip through the working precision.
  std::mt19937 rng(5);
  for (int k = 0; k < 20000; ++k) {
    Real6Bytes b;
    for (uint8_t& byte : b) byte = static_cast<uint8_t>(rng());
    // A zero exponent byte comes back as six zero bytes, which need not match b.
    if (b[0] == 0) continue;
    const field::Real6 v = field::Real6FromBytes(b);
    ASSERT_EQ(Hex6(field::ToBytes(v)), Hex6(b));
    // Widening adds only zeros below the 40 bits, so the rounding has nothing to drop and cannot
    // carry, even with exponent byte 0xFF.
    ASSERT_EQ(Hex6(field::ToBytes(field::ToReal6(field::FromReal6(v)))), Hex6(b));
  }
}

}  // namespace
