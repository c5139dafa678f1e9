// Random terms through the portable precision with its fast path, against
// the same formulas on the x87 itself, each rounded to six bytes on the
// bits: potential and slope terms, distances, seed gaps and the tracer's
// score test. Operands of a build's sizes, with cancelling sums and sums
// set on a rounding midpoint's doorstep. EQUIPOT_SOAK_TERMS sets the number
// per kind (default 1,000,000), EQUIPOT_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "field/fast_path.h"
#include "field/potential.h"
#include "field/real6.h"

namespace {

using field::Extended;
using field::Real6;

static_assert(field::kWorkingPrecision == field::WorkingPrecision::kPortable);

long EnvCount(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// The x87's value, rounded to six bytes as the format does.
Real6 Stored(long double x) {
  field::X87Bits bits;
  std::memcpy(bits.data(), &x, bits.size());
  return field::ToReal6ByParts(field::FromX87Bits(bits));
}
long double X(Real6 v) { return static_cast<long double>(field::Real6AsDouble(v)); }
double D(Real6 v) { return field::Real6AsDouble(v); }

class TermSoak : public ::testing::Test {
 protected:
  void SetUp() override {
    field::SetFastPath(true);
    seed = static_cast<uint64_t>(EnvCount("EQUIPOT_SOAK_SEED", 1));
    rng.seed(seed);
    count = EnvCount("EQUIPOT_SOAK_TERMS", 1000000);
    RecordProperty("seed", std::to_string(seed));
    RecordProperty("terms", std::to_string(count));
  }
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  double Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  }
  Real6 Of(double v) { return Stored(static_cast<long double>(v)); }
  // A sum to add the term q to: of any size around it, either sign; or one
  // that cancels it to its residue, or to some depth between 2^-3 and
  // 2^-22 of it; or one whose cell puts q's bits below a random place at the
  // rounding's midpoint.
  Real6 SumFor(double q) {
    switch (Pick(0, 4)) {
      case 0:
        return Of(-q * (1 + Uniform(-0x1p-30, 0x1p-30)));
      case 4:
        return Of(-q * (1 + std::ldexp(Uniform(-1, 1), -Pick(3, 22))));
      case 1: {
        const int place = std::ilogb(q) + Pick(36, 40);
        return Of(std::ldexp(1.5, place) * ((rng() & 1) ? 1 : -1));
      }
      default:
        return Of(q * std::ldexp(Uniform(0.5, 2.0), Pick(-20, 20)) * ((rng() & 1) ? 1 : -1));
    }
  }
  Real6 Distance() {
    int dx, dy;
    do {
      dx = Pick(-640, 640);
      dy = Pick(-480, 480);
    } while (dx * dx + dy * dy <= 100);
    return field::ChargeDistance(static_cast<int16_t>(dx), static_cast<int16_t>(dy));
  }
  uint64_t seed = 1;
  long count = 0;
  std::mt19937_64 rng;
};

#define EXPECT_SAME(a, b, what) \
  ASSERT_EQ(D(a), D(b)) << what << " (seed " << seed << ", case " << i << ")"

TEST_F(TermSoak, PotentialTerms) {
  for (long i = 0; i < count; ++i) {
    const Real6 r = Distance(), cq = field::IntToReal6(100 * Pick(-999, 999));
    const Real6 p = SumFor(D(cq) / D(r));
    EXPECT_SAME(field::AddPotentialTerm(p, cq, r), Stored(X(p) + X(cq) / X(r)), "potential");
  }
}

TEST_F(TermSoak, SlopeTerms) {
  for (long i = 0; i < count; ++i) {
    const Real6 r = Distance(), sq = field::IntToReal6(95 * Pick(-999, 999));
    const Real6 s = SumFor(D(sq) / (D(r) * D(r)));
    EXPECT_SAME(field::AddSlopeTerm(s, sq, r), Stored(X(s) + X(sq) / (X(r) * X(r))), "slope");
  }
}

TEST_F(TermSoak, Distances) {
  for (long i = 0; i < count; ++i) {
    // Offsets of a build's sizes, and every 16-bit offset, whose roots come
    // nearer a midpoint.
    const int reach = (i & 1) ? 1200 : 32767;
    const auto dx = static_cast<int16_t>(Pick(-reach, reach)),
               dy = static_cast<int16_t>(Pick(-reach, reach));
    const long double n = static_cast<long double>(int64_t{dx} * dx + int64_t{dy} * dy);
    EXPECT_SAME(field::ChargeDistance(dx, dy), Stored(__builtin_sqrtl(n)), "distance");
  }
}

TEST_F(TermSoak, SeedGapsAndScores) {
  for (long i = 0; i < count; ++i) {
    const Real6 t = field::IntToReal6(Pick(-999, 999));
    const Real6 p =
        Pick(0, 1) ? SumFor(D(t)) : Of(D(t) * std::ldexp(Uniform(0.5, 2), -Pick(0, 45)));
    EXPECT_SAME(field::SeedGap(t, p), Stored(__builtin_fabsl(X(t) - X(p))), "gap");
    const long double score = __builtin_fabsl(__builtin_fabsl(X(t)) - __builtin_fabsl(X(p)));
    const Real6 best =
        Pick(0, 1) ? Stored(score) : Of(static_cast<double>(score) * Uniform(0.9, 1.1));
    Real6 kept = best;
    const bool took = field::TakeBetterScore(t, p, kept);
    ASSERT_EQ(took, score < X(best)) << "score (seed " << seed << ", case " << i << ")";
    EXPECT_SAME(kept, took ? Stored(score) : best, "best score");
  }
}

}  // namespace
