// The field sums: the worked samples, the cut-offs, the rounding residue
// that each store leaves, and the scores built on them.
#include "field/potential.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "build_fixture.h"
#include "field/charge_table.h"
#include "tests/field/single_point.h"

namespace {

using field::FromReal6;
using field::IntToReal6;
using field::Real6;
using field_test::SetCharges;

// Both conversions are exact, since the 40 significand bits of a Real6 fit in a double's 53, so
// comparing the result with 0 tests the stored value itself.
double AsDouble(Real6 v) { return field::ExtToDouble(FromReal6(v)); }

// The same value with the sign bit flipped.
Real6 Negated(Real6 v) {
  field::Real6Bytes b = field::ToBytes(v);
  b[5] ^= 0x80;
  return field::Real6FromBytes(b);
}

class PotentialTest : public ::testing::Test {
 protected:
  // The charge table outlives each test, so it is reset first; the empty-table test sets no
  // charges and relies on this.
  void SetUp() override { field::ResetChargeTable(); }
};

TEST_F(PotentialTest, TheConstantsAreExact) {
  EXPECT_EQ(field::ToBytes(field::CoulombFactor), (field::Real6Bytes{0x87, 0, 0, 0, 0, 0x48}));
  const field::ExtParts slope = field::Decompose(field::SlopeFactor);
  EXPECT_EQ(slope.exponent, -1);
  EXPECT_EQ(slope.significand, 0xF333333333333333u);
  // The slope factor lies 0.2 x 2^-64 below 0.95. Times 100 that is 20 x 2^-64, under half the
  // spacing of 2^-57 at 95, so the product rounds to exactly 95.
  EXPECT_TRUE(field::ExtEqual(field::ExtMul(FromReal6(field::CoulombFactor), field::SlopeFactor),
                              field::ExtFromInt(95)));
}

TEST_F(PotentialTest, OneChargeSample) {
  SetCharges({{30, 300, 200}});
  // The offsets are -30 and -5, so r squared is 925: r = 30.4138, the potential is 100 x 30 / r =
  // 98.6394 and the slope sum 95 x 30 / 925 = 3.08108.
  const field::ScanSums sums = field_test::ScanSample(270, 195);
  EXPECT_NEAR(AsDouble(field::ChargeDistance(270 - 300, 195 - 200)), 30.4138, 5e-5);
  EXPECT_NEAR(AsDouble(sums.scan_potential), 98.6394, 5e-5);
  EXPECT_NEAR(AsDouble(sums.slope_sum), 3.08108, 5e-6);
  const Real6 target = IntToReal6(100);
  const Real6 gap = field::SeedGap(target, sums.scan_potential);
  EXPECT_NEAR(AsDouble(gap), 1.36061, 5e-6);
  // The scan starts a line where the magnitude of the slope sum exceeds the gap, here 3.08 against
  // 1.36.
  EXPECT_LT(AsDouble(gap), AsDouble(sums.slope_sum));  // a seed
  EXPECT_NEAR(AsDouble(field::InitialBestScore(gap)), 2360.61, 5e-3);
  // No charge within 10 pixels: the trace potential is the scan potential.
  EXPECT_EQ(field_test::TracePotential(270, 195), sums.scan_potential);

  // To the last bit, as worked out apart from the program in exact rationals,
  // each operation rounded to 64 bits and each store to the six bytes.
  struct Stored {
    const char* what;
    Real6 value;
    field::Real6Bytes bytes;
  };
  const Stored stored[] = {
      {"distance",
       field::ChargeDistance(270 - 300, 195 - 200),
       {0x85, 0xE7, 0x01, 0x7D, 0x4F, 0x73}},
      {"potential", sums.scan_potential, {0x87, 0x3E, 0x70, 0x5E, 0x47, 0x45}},
      {"slope sum", sums.slope_sum, {0x82, 0xE4, 0xB3, 0x6E, 0x30, 0x45}},
      {"seed gap", gap, {0x81, 0x80, 0xF0, 0x63, 0x28, 0x2E}},
      {"initial best score", field::InitialBestScore(gap), {0x8C, 0x6F, 0xCC, 0xB8, 0x89, 0x13}},
  };
  for (const Stored& s : stored) EXPECT_EQ(field::ToBytes(s.value), s.bytes) << s.what;
}

TEST_F(PotentialTest, EqualAndOppositeChargesLeaveTheResidueOfTheFirstStore) {
  SetCharges({{20, 270, 195}, {-20, 330, 205}});
  // Both charges are sqrt(925) away. The first term is rounded to 40 bits when stored and the
  // second is then subtracted at 64 bits, so what remains is the rounding error of the first
  // store.
  const field::ScanSums sums = field_test::ScanSample(300, 200);
  EXPECT_NEAR(AsDouble(sums.scan_potential), -4.75e-11, 0.005e-11);
  EXPECT_NEAR(AsDouble(sums.slope_sum), 7.76e-13, 0.005e-13);
  EXPECT_EQ(field::ToBytes(sums.scan_potential), (field::Real6Bytes{0x5E, 0, 0, 0xA2, 0xF4, 0xD0}));
  EXPECT_EQ(field::ToBytes(sums.slope_sum), (field::Real6Bytes{0x58, 0, 0, 0xF8, 0x6D, 0x5A}));
  EXPECT_EQ(field_test::TracePotential(300, 200), sums.scan_potential);

  SetCharges({{-20, 330, 205}, {20, 270, 195}});  // slots swapped
  // Rounding treats both signs alike, so with the negative charge summed first the error has the
  // same size and the opposite sign.
  const field::ScanSums swapped = field_test::ScanSample(300, 200);
  EXPECT_EQ(swapped.scan_potential, Negated(sums.scan_potential));
  EXPECT_EQ(swapped.slope_sum, Negated(sums.slope_sum));

  // At distance 20 every term is exact, and so is the cancellation.
  SetCharges({{20, 300, 220}, {-20, 340, 220}});
  // 2000 / 20 = 100 and 95 x 20 / 400 = 4.75 both fit in 40 bits, so the first store loses
  // nothing.
  const field::ScanSums exact = field_test::ScanSample(320, 220);
  EXPECT_EQ(field::ToBytes(exact.scan_potential), field::Real6Bytes{});
  EXPECT_EQ(field::ToBytes(exact.slope_sum), field::Real6Bytes{});
}

TEST_F(PotentialTest, CutoffsAreStrict) {
  struct Case {
    const char* what;
    int16_t dx, dy;
    bool in_scan, in_trace;
  };
  // The scan needs r > 10 and the trace r > 5. The offsets (6, 8) and (3, 4) give distances of
  // exactly 10 and 5, so they test equality itself.
  const Case cases[] = {
      {"10 pixels (6 across, 8 down)", 6, 8, false, true},
      {"just over 10 pixels", 7, 8, true, true},
      {"5 pixels (3 across, 4 down)", 3, 4, false, false},
      {"just over 5 pixels", 4, 4, false, true},
      {"on the charge", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SetCharges({{30, 300, 200}});
    const int16_t px = static_cast<int16_t>(300 + c.dx), py = static_cast<int16_t>(200 + c.dy);
    const field::ScanSums sums = field_test::ScanSample(px, py);
    const Real6 trace = field_test::TracePotential(px, py);
    // With a single positive charge nothing can cancel, so a sum is 0 exactly when the charge was
    // left out.
    EXPECT_EQ(AsDouble(sums.scan_potential) != 0, c.in_scan) << c.what;
    EXPECT_EQ(AsDouble(sums.slope_sum) != 0, c.in_scan) << c.what;
    EXPECT_EQ(AsDouble(trace) != 0, c.in_trace) << c.what;
  }
  // The full term at exactly 10: 100 x 30 / 10.
  SetCharges({{30, 300, 200}});
  EXPECT_EQ(field_test::TracePotential(306, 208), IntToReal6(300));
}

TEST_F(PotentialTest, AnEmptyTableGivesZeroEverywhere) {
  for (const int16_t x : std::initializer_list<int16_t>{0, 21, 300, 621}) {
    const field::ScanSums sums = field_test::ScanSample(x, 200);
    EXPECT_EQ(field::ToBytes(sums.scan_potential), field::Real6Bytes{});
    EXPECT_EQ(field::ToBytes(sums.slope_sum), field::Real6Bytes{});
    EXPECT_EQ(field::ToBytes(field_test::TracePotential(x, 200)), field::Real6Bytes{});
  }
  const Real6 zero;
  EXPECT_EQ(field::SeedGap(IntToReal6(100), zero), IntToReal6(100));
  EXPECT_EQ(field::SeedGap(IntToReal6(-100), zero), IntToReal6(100));
}

TEST_F(PotentialTest, AChargeOfValueZeroAddsNothing) {
  SetCharges({{30, 300, 200}});
  const field::ScanSums alone = field_test::ScanSample(250, 180);
  // The zero charge at (260, 180) is exactly 10 pixels away and is cut off; the one at (240, 190)
  // is 14.1 away and adds 0, so the sum is stored once more without changing.
  SetCharges({{0, 260, 180}, {30, 300, 200}, {0, 240, 190}});
  const field::ScanSums with_zeros = field_test::ScanSample(250, 180);
  EXPECT_EQ(with_zeros.scan_potential, alone.scan_potential);
  EXPECT_EQ(with_zeros.slope_sum, alone.slope_sum);
}

TEST_F(PotentialTest, ScoresCompareMagnitudes) {
  struct Case {
    int target, potential;
    double score;
  };
  // The score is the difference of the two magnitudes, so 100 against -150 gives 50 and a
  // potential of the opposite sign can still score 0.
  const Case cases[] = {
      {-100, 100, 0}, {-100, -100, 0}, {-100, 50, 50}, {100, -150, 50}, {0, -7, 7},
  };
  for (const Case& c : cases) {
    const field::Extended s = field::TraceScore(IntToReal6(c.target), IntToReal6(c.potential));
    EXPECT_EQ(field::ExtToDouble(s), c.score) << c.target << " " << c.potential;
  }
  // The seed gap keeps the signs, so the pair that scores 0 in a trace is 200 apart here.
  EXPECT_EQ(AsDouble(field::SeedGap(IntToReal6(-100), IntToReal6(100))), 200);
  EXPECT_EQ(field::InitialBestScore(Real6()), IntToReal6(1000));
  EXPECT_EQ(field::InitialBestScore(IntToReal6(2)), IntToReal6(3000));
}

TEST_F(PotentialTest, TheTraceScoreIsNotRounded) {
  // 1/3 of the way between Real6 values survives in the score, not in a store.
  const Real6 target = IntToReal6(1);
  const Real6 p = field::ToReal6(field::ExtDiv(field::ExtFromInt(1), field::ExtFromInt(3)));
  const field::Extended score = field::TraceScore(target, p);
  const field::Extended expected = field::ExtSub(field::ExtFromInt(1), FromReal6(p));
  EXPECT_TRUE(field::ExtEqual(score, expected));
  // The stored third ends in a bit worth 2^-41, but a Real6 between 1/2 and 1 has no bit below
  // 2^-40, so storing this score of about 2/3 must change it.
  EXPECT_FALSE(field::ExtEqual(score, FromReal6(field::ToReal6(score))));
}

}  // namespace
