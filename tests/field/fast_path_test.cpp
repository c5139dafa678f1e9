// The sums' fast path in doubles against the exact path it hands over to:
// the rounding's reach around midpoints, each operation (division, root,
// subtraction, the trace score) on cases just inside and just outside its
// margin, cancellation, the range's edges and whole builds. Over MPFR the
// exact path is MPFR's, which never takes the fast path of its own.
#include "field/fast_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "build_fixture.h"
#include "field/field_state.h"
#include "field/potential.h"
#include "field/real6.h"

namespace {

using field::Extended;
using field::Real6;

// A Real6 that is exactly the double d.
Real6 R(double d) {
  const Real6 r = field::ToReal6(field::real6_detail::FromDouble<Extended>(d));
  EXPECT_EQ(field::Real6AsDouble(r), d) << d << " is no six-byte value";
  return r;
}
double D(Real6 v) { return field::Real6AsDouble(v); }

// The value's place in its six-byte cell: how far it lies from the cell's
// rounding midpoint, in cells (0 on a tie, 1/2 on a six-byte value).
double FromMidpoint(Extended x) {
  const uint64_t dropped = field::Decompose(x).significand & 0xFFFFFF;
  return std::fabs(static_cast<double>(dropped) - 0x800000) / 0x1p24;
}
// The size of the cell x lies in.
double Cell(Extended x) { return std::ldexp(1.0, field::Decompose(x).exponent - 39); }

class FastPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fast path's functions are sound only where doubles round once.
    if (!field::kDoublesRoundOnce) GTEST_SKIP() << "doubles are evaluated in wider registers here";
    field::SetFastPath(true);
  }
  void TearDown() override { field::SetFastPath(true); }
  template <typename F>
  static auto Exactly(F f) {
    field::SetFastPath(false);
    const auto result = f();
    field::SetFastPath(true);
    return result;
  }
};

TEST_F(FastPath, RoundsOnlyWhereNoMidpointIsWithinReach) {
  constexpr double ulp = 0x1p-52;            // of a double in [1, 2)
  constexpr double mid = 1 + 0x1p-40;        // between 1 and 1 + 2^-39
  constexpr double below_two = 2 - 0x1p-40;  // the last midpoint below 2
  struct Case {
    const char* what;
    double c, w;
    bool taken;
    double expected;  // where taken
  };
  const Case cases[] = {
      {"above a midpoint, out of reach", mid + 8 * ulp, 4 * ulp, true, 1 + 0x1p-39},
      {"below a midpoint, out of reach", mid - 8 * ulp, 4 * ulp, true, 1},
      {"above a midpoint, within reach", mid + 4 * ulp, 8 * ulp, false, 0},
      {"below a midpoint, within reach", mid - 4 * ulp, 8 * ulp, false, 0},
      {"reach ending on the midpoint from above", mid + 8 * ulp, 8 * ulp, true, 1 + 0x1p-39},
      {"reach ending on the midpoint from below", mid - 8 * ulp, 8 * ulp, false, 0},
      {"a tie known exactly goes away from zero", mid, 0, true, 1 + 0x1p-39},
      {"a negative tie known exactly", -mid, 0, true, -(1 + 0x1p-39)},
      {"negative, out of reach", -(mid - 8 * ulp), 4 * ulp, true, -1.0},
      {"the last midpoint below 2 within reach", 2 + 4 * 2 * ulp, 0x1p-40 + 8 * 2 * ulp, false, 0},
      {"the last midpoint below 2 out of reach", 2 + 4 * 2 * ulp, 0x1p-40, true, 2},
      {"rounding up into the next binade", below_two + 8 * ulp, 4 * ulp, true, 2},
      {"reach down to 2^-126", 0x1p-126 + 0x1p-168, 0x1p-168, true, 0x1p-126},
      {"reach below 2^-126", 0x1p-126 + 0x1p-168, 0x1p-168 + 0x1p-170, false, 0},
      {"between 2^-128 and 2^-126", 0x1p-127, 0, false, 0},
      {"a double below the six-byte range", 0x1p-1074, 0, false, 0},
      {"zero", 0.0, 0, false, 0},
      {"below 2^126", 1.5 * 0x1p125, 0x1p80, true, 1.5 * 0x1p125},
      {"rounding up to 2^126", (2 - 0x1p-52) * 0x1p125, 0, true, 0x1p126},
      {"from 2^126 on", 0x1p126, 0, false, 0},
      {"infinity", HUGE_VAL, 0, false, 0},
      {"not a number", std::nan(""), 0, false, 0},
  };
  for (const Case& c : cases) {
    Real6 r;
    ASSERT_EQ(field::ToReal6Within(c.c, c.w, r), c.taken) << c.what;
    if (c.taken) {
      EXPECT_EQ(D(r), c.expected) << c.what;
    }
  }
}

TEST_F(FastPath, SecondLookDecidesTheSideOfTheMidpointNear) {
  constexpr double mid = 1 + 0x1p-40;  // between 1 and 1 + 2^-39
  struct Case {
    const char* what;
    double c, t, b;
    bool taken;
    double expected;  // where taken
  };
  const Case cases[] = {
      {"just above the midpoint", mid, 0x1p-60, 0x1p-70, true, 1 + 0x1p-39},
      {"just below the midpoint", mid, -0x1p-60, 0x1p-70, true, 1},
      {"too near to tell", mid, 0x1p-60, 0x1p-61, false, 0},
      {"too near to tell, below", mid, -0x1p-60, 0x1p-61, false, 0},
      {"too near to tell, negative", -mid, 0x1p-60, 0x1p-61, false, 0},
      {"a tie is left to the exact way", mid, 0, 0, false, 0},
      {"negative, farther from zero", -mid, -0x1p-60, 0x1p-70, true, -(1 + 0x1p-39)},
      {"negative, nearer zero", -mid, 0x1p-60, 0x1p-70, true, -1.0},
      {"just below a binade's first value", 1, -0x1p-50, 0x1p-70, true, 1},
      {"across the midpoint below 2", 2 - 0x1p-40, 0x1p-60, 0x1p-70, true, 2},
      {"no midpoint near", 1 + 0x1p-42, 0x1p-50, 0x1p-60, true, 1},
      {"a correction too large", mid, 0x1p-45, 0, false, 0},
      {"below 2^-126", 0x1p-127, 0, 0, false, 0},
      {"from 2^126 on", 0x1p126, 0, 0, false, 0},
      {"not a number", std::nan(""), 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    Real6 r;
    ASSERT_EQ(field::ToReal6Near(c.c, c.t, c.b, r), c.taken) << c.what;
    if (c.taken) {
      EXPECT_EQ(D(r), c.expected) << c.what;
    }
  }
}

// A sum of 1.5 x 2^(t + 39), whose cell is 2^t, and an exact term q near the
// cell's midpoint: the working precision rounds the sum to 64 bits (at
// 2^(t - 24)), doubles to 53 (at 2^(t - 13)), and the store to 40. The first
// look's margin is about 2^-11 of a cell, the second look's 2^-20. An exact
// term in a sum exact in doubles is rounded as it is, a tie too.
TEST_F(FastPath, TermsOnAMidpointTakeTheExactWay) {
  constexpr int t = -30;  // sums near 768, as potentials are
  const double cell = std::ldexp(1.0, t), sum = 1.5 * std::ldexp(1.0, t + 39);
  struct Case {
    const char* what;
    double term;  // in cells
    bool taken;
    double rounded;  // the magnitude stored, in cells above the sum
  };
  const Case cases[] = {
      {"an exact tie goes away from zero", 0.5, true, 1},
      {"below a tie beyond 64 bits: the first rounding makes the tie", 0.5 - 0x1p-30, false, 1},
      {"below a tie within 64 bits, inside the second margin", 0.5 - 0x1p-23, false, 0},
      {"above a tie within 64 bits, inside the second margin", 0.5 + 0x1p-23, false, 1},
      {"outside the second margin, below", 0.5 - 0x1p-17, true, 0},
      {"outside the second margin, above", 0.5 + 0x1p-17, true, 1},
      {"inside the first margin", 0.5 - 0x1p-13, true, 0},
      {"outside the first margin, below", 0.5 - 0x1p-8, true, 0},
      {"outside the first margin, above", 0.5 + 0x1p-8, true, 1},
  };
  for (const Case& c : cases) {
    for (const double sign : {1.0, -1.0}) {
      const Real6 p = R(sign * sum);
      // The term as 100 Q / r and as 95 Q / r^2, r = 4, exactly.
      const Real6 r = R(4), q4 = R(sign * c.term * cell * 4), q16 = R(sign * c.term * cell * 16);
      const double expected = sign * (sum + c.rounded * cell);
      Real6 fast;
      EXPECT_EQ(field::FastPotentialTerm(p, q4, r, fast), c.taken) << c.what;
      EXPECT_EQ(D(field::AddPotentialTerm(p, q4, r)), expected) << c.what;
      EXPECT_EQ(field::FastSlopeTerm(p, q16, r, fast), c.taken) << c.what;
      EXPECT_EQ(D(field::AddSlopeTerm(p, q16, r)), expected) << c.what;
      EXPECT_EQ(D(Exactly([&] { return field::AddPotentialTerm(p, q4, r); })), expected) << c.what;
    }
  }
}

// Roots of n = dx^2 + dy^2 near a midpoint: the fast path's margin is about
// 2^-51 of the root; nearer, and on the midpoint after the working
// precision's rounding, the exact way decides.
TEST_F(FastPath, RootsNearAMidpoint) {
  struct Case {
    const char* what;
    int16_t dx, dy;
    bool taken;
    bool up;  // whether the root is stored above itself
  };
  const Case cases[] = {
      {"2^-49.6 below, outside the margin", 50, 21, true, false},
      {"2^-49.5 above, outside the margin", -66, 55, true, true},
      {"2^-52.7 below, inside the margin", 64, -1, false, false},
      {"2^-59.7 below", 1879, 1223, false, false},
      {"2^-60.6 above", 1537, 1347, false, true},
      // The working precision's root is the midpoint itself, which goes up.
      {"2^-68 below: a tie made by the root's rounding", 15122, 6303, false, true},
      {"2^-69 above", 26127, 23583, false, true},
      {"an exact root", 3, 4, true, false},
  };
  for (const Case& c : cases) {
    Real6 fast;
    EXPECT_EQ(field::FastChargeDistance(c.dx, c.dy, fast), c.taken) << c.what;
    const Real6 r = field::ChargeDistance(c.dx, c.dy);
    EXPECT_EQ(r, Exactly([&] { return field::ChargeDistance(c.dx, c.dy); })) << c.what;
    if (c.taken) {
      EXPECT_EQ(fast, r) << c.what;
    }
    const double root = std::sqrt(static_cast<double>(int64_t{c.dx} * c.dx + int64_t{c.dy} * c.dy));
    if (root != D(r)) {
      EXPECT_EQ(D(r) > root, c.up) << c.what;
    }
  }
}

TEST_F(FastPath, SeedGapsOnAMidpoint) {
  // Against T = 100, whose cell is 2^-33.
  struct Case {
    const char* what;
    double target, potential, gap;
    bool taken;
  };
  const Case cases[] = {
      {"an exact tie, exact in doubles too", 100, 12 + 0x1p-34, 88, true},
      {"a tie made by the first rounding", 100, 0x1p-34 + 0x1p-70, 100, false},
      {"below a tie within 64 bits, inside the margin", 100, 0x1p-34 + 0x1p-55, 100 - 0x1p-33,
       false},
      {"an exact tie on the negative side", -100, -(12 + 0x1p-34), 88, true},
      {"no gap", 100, 100, 0, false},
      {"the sum of the magnitudes", 100, -100, 200, true},
  };
  for (const Case& c : cases) {
    const Real6 target = R(c.target), potential = R(c.potential);
    Real6 fast;
    EXPECT_EQ(field::FastSeedGap(target, potential, fast), c.taken) << c.what;
    EXPECT_EQ(D(field::SeedGap(target, potential)), c.gap) << c.what;
    EXPECT_EQ(D(Exactly([&] { return field::SeedGap(target, potential); })), c.gap) << c.what;
  }
}

TEST_F(FastPath, TheRangesEdgesTakeTheExactWay) {
  Real6 fast;
  const Real6 r = R(64);
  // Just below 2^-128 before rounding: zero, although rounding would reach 2^-128.
  const Real6 tiny_q = R((2 - 0x1p-39) * 0x1p-123);
  EXPECT_FALSE(field::FastPotentialTerm(Real6(), tiny_q, r, fast));
  EXPECT_EQ(D(field::AddPotentialTerm(Real6(), tiny_q, r)), 0.0);
  EXPECT_EQ(D(field::AddPotentialTerm(Real6(), R(0x1p-120), r)), 0x1p-126);
  EXPECT_EQ(D(field::AddSlopeTerm(Real6(), R(0x1p-114), r)), 0x1p-126);
  // Carried into 2^127 by the rounding: the fatal overflow, as exactly.
  const Real6 largest = R((2 - 0x1p-39) * 0x1p126);
  EXPECT_FALSE(field::FastPotentialTerm(largest, R(0x1p93), r, fast));
  EXPECT_THROW(field::AddPotentialTerm(largest, R(0x1p93), r), field::FloatingPointOverflow);
  EXPECT_THROW(field::AddSlopeTerm(largest, R(0x1p99), r), field::FloatingPointOverflow);
  EXPECT_EQ(D(field::AddPotentialTerm(R(0x1p125), R(0x1p60), r)), 0x1p125 + 0x1p54);
  // A charge on the pixel itself: no distance to round from.
  EXPECT_FALSE(field::FastChargeDistance(0, 0, fast));
  EXPECT_EQ(D(field::ChargeDistance(0, 0)), 0.0);
}

// A sum on a midpoint in doubles whose term is not exact, although its
// double is: the working precision's sum lies just below the midpoint, too
// near for the second look, and rounds down. Taken for exact, the tie would
// go up.
TEST_F(FastPath, AnInexactTermOnAMidpointTakesTheExactWay) {
  for (const double sign : {1.0, -1.0}) {
    Real6 fast;
    // (1 + 2^-22 + 2^-39) / (1 + 2^-39) = 1 + 2^-22 - 2^-61 (1 - 2^-39), whose
    // double is 1 + 2^-22; the sum 3 + 2^-39 - 2^-61 lies below the midpoint
    // between 3 and 3 + 2^-38.
    const Real6 n = R(sign * (1 + 0x1p-22 + 0x1p-39)), d = R(1 + 0x1p-39);
    const Real6 p = R(sign * (2 - 0x1p-22 + 0x1p-39));
    EXPECT_FALSE(field::FastPotentialTerm(p, n, d, fast));
    EXPECT_EQ(D(field::AddPotentialTerm(p, n, d)), sign * 3);
    EXPECT_EQ(D(Exactly([&] { return field::AddPotentialTerm(p, n, d); })), sign * 3);
    // r = 1 + 2^-30: r^2 = 1 + 2^-29 + 2^-60, whose double 1 + 2^-29 divides
    // the term's numerator exactly, while the working precision's quotient
    // is a little less than one, by 2^-60: the sum 2 + 2^-39 - 2^-60 lies
    // below the midpoint between 2 and 2 + 2^-38.
    const Real6 r = R(1 + 0x1p-30), slope_q = R(sign * (1 + 0x1p-29));
    const Real6 s = R(sign * (1 + 0x1p-39));
    EXPECT_FALSE(field::FastSlopeTerm(s, slope_q, r, fast));
    EXPECT_EQ(D(field::AddSlopeTerm(s, slope_q, r)), sign * 2);
    EXPECT_EQ(D(Exactly([&] { return field::AddSlopeTerm(s, slope_q, r); })), sign * 2);
  }
}

// A sum that cancels most of the term: decided in doubles down to about
// 2^-15 of the magnitudes' sum, where the working precision's own error
// bound reaches a tenth of a cell; below, to the rounding residue, handed
// over.
TEST_F(FastPath, CancellingTermsTakeTheExactWayOnlyFarDown) {
  const Real6 r = field::ChargeDistance(30, 5), coulomb_q = R(2000);
  const Extended q = field::ExtDiv(field::FromReal6(coulomb_q), field::FromReal6(r));
  struct Case {
    const char* what;
    double left;  // the share of the term the sum leaves
    bool taken;
  };
  const Case cases[] = {
      {"to 2^-9 of the term", 0x1p-9, true},
      {"to 2^-13 of the term", 0x1p-13, true},
      {"to 2^-17 of the term", 0x1p-17, false},
      {"to the rounding residue", 0, false},
  };
  for (const Case& c : cases) {
    const Real6 minus_q = field::ToReal6(
        field::ExtNegate(field::ExtMul(q, field::real6_detail::FromDouble<Extended>(1 - c.left))));
    Real6 fast;
    EXPECT_EQ(field::FastPotentialTerm(minus_q, coulomb_q, r, fast), c.taken) << c.what;
    const Real6 residue = field::AddPotentialTerm(minus_q, coulomb_q, r);
    EXPECT_NE(D(residue), 0.0) << c.what;
    EXPECT_EQ(residue, Exactly([&] { return field::AddPotentialTerm(minus_q, coulomb_q, r); }))
        << c.what;
    if (c.taken) {
      EXPECT_EQ(fast, residue) << c.what;
    }
  }
}

// Random operands of the sizes a build meets, and near each one the cases
// that land within or beyond the margin: whatever the fast path gives equals
// the exact path, it hands every case within the margin over, and it keeps
// those beyond it.
class FastPathRandom : public FastPath {
 protected:
  std::mt19937_64 rng{19};
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  double Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  }
  // A Real6 with a random full significand near the magnitude m.
  Real6 Near(double m) {
    const double v = m * Uniform(0.5, 2.0) * ((rng() & 1) ? 1 : -1);
    return field::ToReal6(field::real6_detail::FromDouble<Extended>(v));
  }

  struct Tally {
    int near = 0, taken = 0, total = 0;
  };
  // x the exact value before its store, fast and exact the two results; a
  // midpoint nearer x than `within` must be handed over, one farther than
  // `beyond` kept; `near` counts the cases nearer than `counted`. Where the
  // fast path sees x itself (`seen_exactly`), nothing need be handed over.
  void Check(Tally& tally, Extended x, double within, double beyond, double counted, bool taken,
             Real6 fast, Real6 exact, bool seen_exactly = false) {
    ++tally.total;
    if (taken) {
      ++tally.taken;
      ASSERT_EQ(D(fast), D(exact)) << "x = " << field::ExtToDouble(x);
    }
    const double off = FromMidpoint(x) * Cell(x);
    tally.near += off < counted;
    if (off < within && !seen_exactly) {
      EXPECT_FALSE(taken) << "within the margin, x = " << field::ExtToDouble(x);
    }
    if (off > beyond) {
      EXPECT_TRUE(taken) << "beyond the margin, x = " << field::ExtToDouble(x);
    }
  }
  // A term's sum, s the sum of the magnitudes that scales its margins: the
  // first look's about 2^-50 s, which the search must meet often; the second
  // look's about 2^-61 s, taken where the sum has not cancelled below
  // 2^-14 s. An exact term in a sum exact in doubles is seen exactly.
  void CheckTerm(Tally& tally, Extended x, double s, bool exact_term, bool taken, Real6 fast,
                 Real6 exact) {
    const double beyond = std::fabs(field::ExtToDouble(x)) > 0x1p-14 * s ? 0x1p-59 * s : HUGE_VAL;
    const bool seen_exactly = exact_term && IsDouble(x);
    Check(tally, x, 0x1p-63 * s, beyond, 0x1p-51 * s, taken, fast, exact, seen_exactly);
  }
  static bool IsDouble(Extended x) {
    return field::ExtEqual(x, field::real6_detail::FromDouble<Extended>(field::ExtToDouble(x)));
  }
  // One rounding: its margin is 2^-51 of the result.
  void CheckRounding(Tally& tally, Extended x, bool taken, Real6 fast, Real6 exact) {
    const double m = std::fabs(field::ExtToDouble(x));
    Check(tally, x, 0x1p-52 * m, 0x1p-50 * m, 0x1p-52 * m, taken, fast, exact);
  }

  static constexpr int kCases = 300000;
};

TEST_F(FastPathRandom, TermsDivideNearMidpoints) {
  Tally potential, slope;
  for (int i = 0; i < kCases; ++i) {
    const int q = Pick(1, 999) * ((rng() & 1) ? 1 : -1);
    const Real6 r = field::ChargeDistance(static_cast<int16_t>(Pick(0, 600)),
                                          static_cast<int16_t>(Pick(11, 360)));
    const Real6 coulomb_q = field::IntToReal6(100 * q), slope_q = field::IntToReal6(95 * q);
    // Sums from far below the term to far above, either sign: cancellation too.
    const double scale = std::ldexp(1.0, Pick(-12, 12));
    const Real6 p = Near(100.0 * q / D(r) * scale), s = Near(95.0 * q / (D(r) * D(r)) * scale);
    Real6 fast;
    bool taken = field::FastPotentialTerm(p, coulomb_q, r, fast);
    const Extended qp = field::ExtDiv(field::FromReal6(coulomb_q), field::FromReal6(r));
    const Extended xp = field::ExtAdd(field::FromReal6(p), qp);
    CheckTerm(potential, xp, std::fabs(D(p)) + std::fabs(100.0 * q / D(r)), IsDouble(qp), taken,
              fast, Exactly([&] { return field::AddPotentialTerm(p, coulomb_q, r); }));
    taken = field::FastSlopeTerm(s, slope_q, r, fast);
    const Extended rr = field::ExtMul(field::FromReal6(r), field::FromReal6(r));
    const Extended qs = field::ExtDiv(field::FromReal6(slope_q), rr);
    const Extended xs = field::ExtAdd(field::FromReal6(s), qs);
    CheckTerm(slope, xs, std::fabs(D(s)) + std::fabs(95.0 * q / (D(r) * D(r))),
              IsDouble(rr) && IsDouble(qs), taken, fast,
              Exactly([&] { return field::AddSlopeTerm(s, slope_q, r); }));
    if (HasFatalFailure()) return;
  }
  for (const Tally* t : {&potential, &slope}) {
    EXPECT_GT(t->near, 20);  // the search meets enough cases for the second look
    EXPECT_GT(t->taken, t->total * 9 / 10);
  }
}

TEST_F(FastPathRandom, RootsNearMidpoints) {
  Tally roots;
  for (int i = 0; i < kCases; ++i) {
    const auto dx = static_cast<int16_t>(Pick(-640, 640)),
               dy = static_cast<int16_t>(Pick(-480, 480));
    Real6 fast;
    const bool taken = field::FastChargeDistance(dx, dy, fast);
    const Extended x = field::ExtSqrt(field::ExtFromInt(int64_t{dx} * dx + int64_t{dy} * dy));
    if (dx == 0 && dy == 0) continue;
    CheckRounding(roots, x, taken, fast, Exactly([&] { return field::ChargeDistance(dx, dy); }));
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(roots.near, 20);
}

TEST_F(FastPathRandom, SeedGapsAndScoresNearMidpoints) {
  Tally gaps;
  for (int i = 0; i < kCases; ++i) {
    const Real6 target = field::IntToReal6(Pick(-999, 999));
    // Potentials near the target, and far below it, where the difference
    // is not exact in doubles.
    const Real6 potential = Near(D(target) * std::ldexp(1.0, -Pick(0, 40)) + 0.01);
    Real6 fast;
    const bool taken = field::FastSeedGap(target, potential, fast);
    const Extended x =
        field::ExtAbs(field::ExtSub(field::FromReal6(target), field::FromReal6(potential)));
    const Real6 exact = Exactly([&] { return field::SeedGap(target, potential); });
    if (taken) {
      ASSERT_EQ(D(fast), D(exact));
    }
    // A difference exact in doubles is rounded as it is, ties included.
    const double d = D(target) - D(potential);
    if (d - D(target) == -D(potential) && d + D(potential) == D(target)) continue;
    CheckRounding(gaps, x, taken, fast, exact);

    // The score against a best just above, on and just below it.
    for (const Real6 best : {field::ToReal6(x), Near(field::ExtToDouble(x))}) {
      Real6 fast_best = best, exact_best = best;
      const bool fast_took = field::TakeBetterScore(target, potential, fast_best);
      const bool exact_took =
          Exactly([&] { return field::TakeBetterScore(target, potential, exact_best); });
      ASSERT_EQ(fast_took, exact_took);
      ASSERT_EQ(D(fast_best), D(exact_best));
    }
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(gaps.near, 20);
}

// Whole builds both ways: the same picture, points and step offset, two
// builds a field, the second with the first's lines in view.
TEST_F(FastPath, BuildsAsTheExactPathDoes) {
  std::mt19937 rng(1917);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int n = 0; n < 12; ++n) {
    std::vector<field_test::Charge> charges;
    const int count = pick(1, 18);
    for (int k = 0; k < count; ++k) {
      charges.push_back({static_cast<int16_t>(pick(-60, 60)), static_cast<int16_t>(pick(26, 614)),
                         static_cast<int16_t>(pick(46, 394))});
    }
    const auto target = static_cast<int16_t>(pick(-150, 150));
    struct Result {
      field_test::PictureCanvas canvas;
      field::DrawnPointList points;
      int next_drawn;
      field::Offset step;
    };
    auto build = [&](bool fast) {
      field::SetFastPath(fast);
      field::ResetField();
      for (const field_test::Charge& c : charges) {
        field::FieldState& m = field::State();
        m.ChargeTable.value[m.NextSlot] = c.value;
        m.ChargeTable.x[m.NextSlot] = c.x;
        m.ChargeTable.y[m.NextSlot] = c.y;
        ++m.NextSlot;
      }
      field::State().TargetPotential = target;
      auto result = std::make_unique<Result>();
      field::BuildEquipotentials(result->canvas);
      field::RepaintPreviousLines(result->canvas);
      field::BuildEquipotentials(result->canvas);
      result->points = field::State().DrawnPoints;
      result->next_drawn = field::State().NextDrawn;
      result->step = field::State().StepOffset;
      field::SetFastPath(true);
      return result;
    };
    const auto fast = build(true), exact = build(false);
    ASSERT_EQ(fast->next_drawn, exact->next_drawn) << "field " << n;
    for (int k = 1; k < fast->next_drawn; ++k) {
      const auto i = static_cast<std::size_t>(k);
      ASSERT_EQ(fast->points.x[i], exact->points.x[i]) << "field " << n << ", point " << k;
      ASSERT_EQ(fast->points.y[i], exact->points.y[i]) << "field " << n << ", point " << k;
    }
    EXPECT_TRUE(fast->step == exact->step) << "field " << n;
    for (int y = 0; y < field_test::PictureCanvas::kHeight; ++y) {
      for (int x = 0; x < field_test::PictureCanvas::kWidth; ++x) {
        ASSERT_EQ(fast->canvas.At(x, y), exact->canvas.At(x, y)) << "field " << n;
      }
    }
  }
}

}  // namespace
