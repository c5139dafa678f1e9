#pragma once
// The sums of potential_real6.h as a template over the arithmetic that
// reaches them: each result that has a fast way in doubles (fast_path.h)
// names it and hands the arithmetic the exact way, `A::Exact`. It does not
// depend on the working precision: the program's sums compile once over
// LinkedArithmetic (linked_arithmetic.h, sums.cpp), whose exact ways are the
// linked library's own; a benchmark instantiates them over
// Counted<Arithmetic> (arithmetic.h) in its own translation unit.

#include <array>
#include <cstddef>
#include <cstdint>

#include "field/field_state.h"
#include "field/linked_arithmetic.h"
#include "field/operation_count.h"
#include "field/potential_real6.h"
#include "field/real6_value.h"

namespace field {

namespace sums_detail {

// The fast path's two error bounds, each a w for ToReal6Within, which needs
//     |x - c| <= w - 2^-53 (|c| + w)
// of the working-precision value x and the double c. The operands are Real6
// values (zero, or 2^-128 <= |v| < 2^127) and no product or quotient below
// has more than three of them, so none leaves the doubles' normal range, and
// a sum near zero is exact: every double operation is off by at most 2^-53
// of its result, and the working precision's by 2^-64.

// One correctly rounded operation on exact operands, v its exact result: the
// working precision gives x = fl64(v), doubles c = fl53(v), so
//     |x - c| <= (2^-64 + 2^-53) |v| <= (2^-64 + 2^-53) / (1 - 2^-53) |c| < 2^-52.9 |c|,
// while w = 2^-51 |c| leaves w - 2^-53 (|c| + w) > 1.49 x 2^-52 |c|: a margin of 2.7.
[[gnu::always_inline]] inline bool OneOperationWithin(double c, Real6& result) {
  return ToReal6Within(c, 0x1p-51 * __builtin_fabs(c), result);
}

// A sum after a term: the exact path stores ToReal6(x), x = fl64(a + q_e),
// the fast path has c = fl53(a + q_d), where a is the stored sum (a Real6,
// exact as a double), q the exact term, q_e and q_d its working-precision
// and double values, with |q_e - q| <= 2^-62 |q| and |q_d - q| <= 2^-51.9 |q|
// (shown where each term is formed). Then
//     |x - c| <= |q_e - q_d| + 2^-64 |a + q_e| + 2^-53 |a + q_d|
//             <= (2^-62 + 2^-51.9) |q| + (2^-64 + 2^-53) (|a| + (1 + 2^-51.9) |q|)
//             <  2^-52.99 |a| + 1.574 x 2^-52 |q|
//             <  0.79 x 2^-51 (|a| + |q_d|),          as |q| <= (1 + 2^-51) |q_d|.
// With S = |a| + |q_d| and w = 2^-50 fl(S) >= 2^-50 (1 - 2^-53) S, and
// |c| <= (1 + 2^-53) S, w - 2^-53 (|c| + w) > 1.74 x 2^-51 S: a margin of 2.2.
[[gnu::always_inline]] inline bool TermSumWithin(double a, double q_d, Real6& result) {
  const double c = a + q_d;
  return ToReal6Within(c, 0x1p-50 * (__builtin_fabs(a) + __builtin_fabs(q_d)), result);
}

// Knuth's two-sum: the error of d = fl53(a + b), with a + b = d + e exactly
// (rounding to nearest, no overflow).
[[gnu::always_inline]] inline double SumError(double a, double b, double d) {
  const double a_part = d - b, b_part = d - a_part;
  return (a - a_part) + (b - b_part);
}

// d := fl53(a + b); whether that is a + b exactly.
[[gnu::always_inline]] inline bool ExactSum(double a, double b, double& d) {
  d = a + b;
  return SumError(a, b, d) == 0.0;
}

[[gnu::always_inline]] inline bool TryChargeDistance(int16_t dx, int16_t dy, Real6& r) {
  const int64_t x = dx, y = dy;
  // Below 2^31: exact as a double. Its square root, rounded once.
  return OneOperationWithin(__builtin_sqrt(static_cast<double>(x * x + y * y)), r);
}

// The second look at a term whose sum lies near a midpoint: the sum again as
// a double-double, a + q = c + t to about 2^-102 of S = |a| + |q|, so that
// only the working precision's own roundings are left to bound. Out of line:
// it is seldom needed.
//
// Dekker's product: p + e = x y exactly (rounding to nearest, no overflow or
// underflow, which operands of three Real6 values at most never meet), by
// Veltkamp's split of each factor into halves of 26 bits.
[[gnu::always_inline]] inline void ExactProduct(double x, double y, double& p, double& e) {
  constexpr double kSplit = 0x1p27 + 1;
  const double cx = kSplit * x, x_hi = cx - (cx - x), x_lo = x - x_hi;
  const double cy = kSplit * y, y_hi = cy - (cy - y), y_lo = y - y_hi;
  p = x * y;
  e = ((x_hi * y_hi - p) + x_hi * y_lo + x_lo * y_hi) + x_lo * y_lo;
}

// n - q d for q = fl(n / d): exact, as that remainder is a double, n - p is
// exact by Sterbenz's lemma (p = fl(q d) lies within a factor 2 of n) and
// the last subtraction gives the remainder itself.
[[gnu::always_inline]] inline double Remainder(double n, double d, double q) {
  double p, e;
  ExactProduct(q, d, p, e);
  return (n - p) - e;
}

// With (c, e_s) the exact sum a + q_d (two-sum) and q = q_d + z for the
// correction z the caller finds to within 2^-102 |q|: t = fl(e_s + z) is off
// by 2^-53 |e_s + z| <= 2^-104 S, so |a + q - (c + t)| < 2^-101 S. The
// working precision has x = fl64(a + q_e), with |q_e - q| <= 2^-62.99 |q|
// for either term (shown at each), so
//     |x - (a + q)| <= 2^-62.99 |q| + 2^-64 (|a| + (1 + 2^-62) |q|) < 2^-62.4 S,
// and b = 2^-61 fl(|a| + |q_d|) bounds |x - (c + t)| with a margin of 2.5
// (S <= (1 + 2^-52) (|a| + |q_d|)). The pair is renormalised before the
// rounding looks at it: h = fl(c + t) and its error l (two-sum) give
// h + l = c + t exactly with |l| <= 2^-53 |h|, so that a sum that cancels,
// where c is small beside S and t beside c is not, is still decided unless
// b itself is too large beside h.
//
// An exact term (q_d = q, which the caller has found exact, so q_e = q too)
// in a sum exact in doubles (e_s = 0) leaves x = fl64(a + q) = a + q = c:
// c itself is rounded, which decides a tie too.
[[gnu::noinline]] inline bool SecondLook(double a, double q_d, double z, bool term_exact,
                                         Real6& result) {
  const double c = a + q_d, e_s = SumError(a, q_d, c);
  if (term_exact && e_s == 0.0) return ToReal6Within(c, 0.0, result);
  const double t = e_s + z;
  const double h = c + t, l = SumError(c, t, h);
  const double b = 0x1p-61 * (__builtin_fabs(a) + __builtin_fabs(q_d));
  return ToReal6Near(h, l, b, result);
}

[[gnu::always_inline]] inline bool TryPotentialTerm(Real6 p, Real6 coulomb_q, Real6 r, Real6& sum) {
  // The term q = 100 Q / r of exact operands: q_e = fl64(q) and q_d = fl53(q),
  // off by 2^-64 and 2^-53 of |q|.
  const double n = Real6AsDouble(coulomb_q), d = Real6AsDouble(r), q_d = n / d;
  if (TermSumWithin(Real6AsDouble(p), q_d, sum)) return true;
  // q = q_d + rho / d exactly; its quotient is off by 2^-53 of
  // |rho / d| <= 2^-53 |q|. The term is exact where rho is zero.
  const double rho = Remainder(n, d, q_d);
  return SecondLook(Real6AsDouble(p), q_d, rho / d, rho == 0.0, sum);
}

[[gnu::always_inline]] inline bool TrySlopeTerm(Real6 s, Real6 slope_q, Real6 r, Real6& sum) {
  // The term q = 95 Q / r^2 over two roundings, r^2 first: each way
  // q_rounded = q (1 + beta) / (1 + alpha) with |alpha|, |beta| <= u, so off
  // by at most 2u / (1 - u) of |q|: below 2^-62.99 for u = 2^-64 and below
  // 2^-51.9 for u = 2^-53.
  const double rd = Real6AsDouble(r), n = Real6AsDouble(slope_q);
  const double rr = rd * rd, q_d = n / rr;
  if (TermSumWithin(Real6AsDouble(s), q_d, sum)) return true;
  // r^2 = rr + rr_e exactly, and n / rr = q_d + rho / rr exactly; with
  // eps = rr_e / rr (|eps| <= 2^-53), q = (n / rr) / (1 + eps)
  //     = q_d + (rho - q_d rr_e) / rr + O(2^-105 |q|).
  // The product, difference and quotient below are each off by 2^-53 of
  // values at most 2^-52 |q| (times rr): with the rest, below 2^-102 |q|.
  double rr_same, rr_e;  // rr_same is rr
  ExactProduct(rd, rd, rr_same, rr_e);
  // The term is exact where r^2 is exact in doubles (then in the working
  // precision too) and so is the quotient.
  const double rho = Remainder(n, rr, q_d);
  return SecondLook(Real6AsDouble(s), q_d, (rho - q_d * rr_e) / rr, rr_e == 0.0 && rho == 0.0, sum);
}

[[gnu::always_inline]] inline bool TrySeedGap(Real6 target, Real6 potential, Real6& gap) {
  // |T - P| of exact operands, rounded once. Often the difference is exact
  // in doubles (operands of near exponents) and so the working precision's
  // value itself, which may be a rounding midpoint: then it is rounded as it
  // is.
  double d;
  if (ExactSum(Real6AsDouble(target), -Real6AsDouble(potential), d)) {
    return ToReal6Within(__builtin_fabs(d), 0.0, gap);
  }
  return OneOperationWithin(__builtin_fabs(d), gap);
}

// ||T| - |P||, and whether it is below best, on the fast path: where the
// difference of the magnitudes is exact in doubles it is the working
// precision's score itself, and comparing and rounding it as a double is
// exact (its rounding, where ToReal6Within cannot tell, Exact's). Otherwise
// false: the exact way decides.
template <typename Exact>
[[gnu::always_inline]] inline bool TryBetterScore(Real6 target, Real6 potential, Real6 best,
                                                  bool& better, Real6& new_best) {
  double d;
  if (!ExactSum(__builtin_fabs(Real6AsDouble(target)), -__builtin_fabs(Real6AsDouble(potential)),
                d)) {
    return false;
  }
  better = __builtin_fabs(d) < Real6AsDouble(best);
  if (better && !ToReal6Within(__builtin_fabs(d), 0.0, new_best)) {
    new_best = Exact::RoundedScore(target, potential);
  }
  return true;
}

// The offset of a pixel from a charge, in 16-bit arithmetic as the sums take it.
inline int Offset16(int pixel, int charge) { return static_cast<int16_t>(pixel - charge); }

}  // namespace sums_detail

template <typename A>
struct Sums {
  static Real6 ChargeDistance(int16_t dx, int16_t dy) {
    return A::template FastOrExact<Real6>(
        &OperationCounts::distances,
        [&](Real6& r) { return sums_detail::TryChargeDistance(dx, dy, r); },
        [&] { return A::Exact::ChargeDistance(dx, dy); });
  }

  // r depends on |dx| and |dy| alone (the squares are exact): the state's
  // DistanceCache keeps each the build has met. The scan goes down a column,
  // so its distances from one charge lie side by side.
  [[gnu::always_inline]] static Real6 Distance(int dx, int dy) {
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    constexpr int kColumns = DistanceCache::kColumns, kRows = DistanceCache::kRows;
    if (ax >= kColumns || ay >= kRows) {
      return ChargeDistance(static_cast<int16_t>(dx), static_cast<int16_t>(dy));
    }
    auto& held = State().distances.held;
    double& known = held[static_cast<std::size_t>(ax)][static_cast<std::size_t>(ay)];
    if (known == 0.0) {
      known = Real6AsDouble(ChargeDistance(static_cast<int16_t>(ax), static_cast<int16_t>(ay)));
      // The same distance, |dx| and |dy| swapped, is often asked for too.
      if (ay < kColumns && ax < kRows)
        held[static_cast<std::size_t>(ay)][static_cast<std::size_t>(ax)] = known;
    }
    return Real6FromHeld(known);
  }

  // Whether a distance lies beyond a cut-off: exact either way, since a Real6
  // and a single are doubles exactly and comparing doubles is exact.
  [[gnu::always_inline]] static bool Beyond(Real6 r, float cutoff) {
    return A::Test([&] { return Real6AsDouble(r) > static_cast<double>(cutoff); },
                   [&] { return A::Exact::Beyond(r, cutoff); });
  }

  [[gnu::always_inline]] static Real6 PotentialTerm(Real6 p, Real6 coulomb_q, Real6 r) {
    return A::template FastOrExact<Real6>(
        &OperationCounts::terms,
        [&](Real6& sum) { return sums_detail::TryPotentialTerm(p, coulomb_q, r, sum); },
        [&] { return A::Exact::PotentialTerm(p, coulomb_q, r); });
  }

  [[gnu::always_inline]] static Real6 SlopeTerm(Real6 s, Real6 slope_q, Real6 r) {
    return A::template FastOrExact<Real6>(
        &OperationCounts::terms,
        [&](Real6& sum) { return sums_detail::TrySlopeTerm(s, slope_q, r, sum); },
        [&] { return A::Exact::SlopeTerm(s, slope_q, r); });
  }

  static ChargeTerms CurrentChargeTerms() { return A::Exact::CurrentChargeTerms(); }

  static void ScanSamples(const ChargeTerms& charges, int16_t px, const int16_t* py, int count,
                          ScanSums* sums) {
    if constexpr (A::kExactLoopsApart) {
      if (!FastPathOn()) return A::Exact::ScanSamples(charges, px, py, count, sums);
    }
    using sums_detail::Offset16;
    for (int k = 0; k < count; ++k) sums[k] = ScanSums{};
    // Charge by charge, each point's sums in slot order; the points side by
    // side. The distances first, so that working out a new one holds up no sum.
    std::array<Real6, kScanBatch> r;
    const auto n = static_cast<std::size_t>(count);
    for (int i = 0; i < charges.count; ++i) {
      const auto c = static_cast<std::size_t>(i);
      const int dx = Offset16(px, charges.x[c]);
      for (std::size_t k = 0; k < n; ++k) r[k] = Distance(dx, Offset16(py[k], charges.y[c]));
      for (std::size_t k = 0; k < n; ++k) {
        if (!Beyond(r[k], ScanCutoff)) continue;
        sums[k].scan_potential = PotentialTerm(sums[k].scan_potential, charges.coulomb_q[c], r[k]);
        sums[k].slope_sum = SlopeTerm(sums[k].slope_sum, charges.slope_q[c], r[k]);
      }
    }
  }

  static void TracePotentials(const ChargeTerms& charges, const int16_t* px, const int16_t* py,
                              int count, Real6* potentials) {
    if constexpr (A::kExactLoopsApart) {
      if (!FastPathOn()) return A::Exact::TracePotentials(charges, px, py, count, potentials);
    }
    using sums_detail::Offset16;
    for (int k = 0; k < count; ++k) potentials[k] = Real6();
    std::array<Real6, 9> r;
    const auto n = static_cast<std::size_t>(count);
    for (int i = 0; i < charges.count; ++i) {
      const auto c = static_cast<std::size_t>(i);
      for (std::size_t k = 0; k < n; ++k) {
        r[k] = Distance(Offset16(px[k], charges.x[c]), Offset16(py[k], charges.y[c]));
      }
      for (std::size_t k = 0; k < n; ++k) {
        if (!Beyond(r[k], TraceCutoff)) continue;
        potentials[k] = PotentialTerm(potentials[k], charges.coulomb_q[c], r[k]);
      }
    }
  }

  static Real6 SeedGap(Real6 target, Real6 potential) {
    return A::template FastOrExact<Real6>(
        &OperationCounts::gaps,
        [&](Real6& gap) { return sums_detail::TrySeedGap(target, potential, gap); },
        [&] { return A::Exact::SeedGap(target, potential); });
  }

  static bool IsSeed(Real6 target, const ScanSums& sums, Real6& gap) {
    gap = SeedGap(target, sums.scan_potential);
    const Real6 slope = sums.slope_sum, found = gap;
    // Exact either way: both are doubles exactly.
    return A::Test([&] { return __builtin_fabs(Real6AsDouble(slope)) > Real6AsDouble(found); },
                   [&] { return A::Exact::SlopeExceeds(slope, found); });
  }

  static bool TakeBetterScore(Real6 target, Real6 potential, Real6& best) {
    const Real6 before = best;
    const ScoreChoice choice = A::template FastOrExact<ScoreChoice>(
        &OperationCounts::scores,
        [&](ScoreChoice& c) {
          return sums_detail::TryBetterScore<typename A::Exact>(target, potential, before, c.better,
                                                                c.best);
        },
        [&] { return A::Exact::BetterScore(target, potential, before); });
    if (choice.better) best = choice.best;
    return choice.better;
  }

  static Real6 InitialBestScore(Real6 gap) { return A::Exact::InitialBestScore(gap); }
};

}  // namespace field
