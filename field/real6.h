#pragma once
// The six-byte real's conversions between it and the working precision: the
// format's rounding, done two ways, the fast path's roundings of doubles, and
// the exact way back. The value itself is in real6_value.h.

#include <cmath>
#include <cstdint>

#include "field/real6_value.h"
#include "field/working_precision.h"

namespace field {

namespace real6_detail {

// Exact both ways for Real6 values; the hardware value converts as itself, a
// value held as its parts through the double's bits.
template <typename E>
double ToDouble(E x) {
  if constexpr (requires { x.value; }) {
    return static_cast<double>(x.value);
  } else {
    const ExtParts p = Decompose(x);
    // Outside the double's normal range: values no Real6 takes, kept outside it.
    if (p.kind == ExtKind::kZero || (p.kind == ExtKind::kFinite && p.exponent < -1022)) return 0.0;
    if (p.kind != ExtKind::kFinite || p.exponent > 1023) return HUGE_VAL;
    const uint64_t bits = (uint64_t{p.negative} << 63) |
                          (static_cast<uint64_t>(p.exponent + 1023) << 52) |
                          ((p.significand << 1) >> 12);
    return DoubleFromBits(bits);
  }
}

template <typename E>
E FromDouble(double d) {
  if constexpr (requires(E e) { e.value; }) {
    return E{static_cast<long double>(d)};
  } else {
    const uint64_t bits = DoubleBits(d);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0) return Compose({});
    return Compose(
        {ExtKind::kFinite, (bits >> 63) != 0, biased - 1023, (uint64_t{1} << 63) | (bits << 11)});
  }
}

inline Extended Load(double held) { return FromDouble<Extended>(held); }
inline double Store(Extended x) { return ToDouble(x); }

// The format: 39 stored fraction bits below the leading one.
constexpr int kFractionBits = 39;
constexpr uint64_t kHiddenBit = uint64_t{1} << kFractionBits;
constexpr int kDroppedBits = 64 - (kFractionBits + 1);  // 24 of the working precision's 64
constexpr int kMinExponent = 1 - kReal6Bias;            // 2^-128
constexpr int kOverflowExponent = 127;

}  // namespace real6_detail

// Upper 40 bits of the significand, half away from zero decided by the first
// dropped bit alone; zero below 2^-128; throws FloatingPointOverflow at 2^127.
// Two ways that give the same result for every value: on the significand's
// bits, and by splitting the value with the working precision's own
// operations, which keeps a hardware value in its registers.
inline Real6 ToReal6ByParts(Extended x) {
  using real6_detail::kDroppedBits, real6_detail::kHiddenBit, real6_detail::kMinExponent,
      real6_detail::kOverflowExponent;
  const ExtParts p = Decompose(x);
  // Zero, and everything below 2^-128 before any rounding, sign dropped.
  if (p.kind == ExtKind::kZero || (p.kind == ExtKind::kFinite && p.exponent < kMinExponent)) {
    return Real6();
  }
  // Too large (infinities and NaNs alike).
  if (p.kind != ExtKind::kFinite || p.exponent >= kOverflowExponent) ThrowFloatingPointOverflow();
  // The upper 40 bits, plus one when the first dropped bit is set.
  uint64_t k = p.significand >> kDroppedBits;
  if ((p.significand >> (kDroppedBits - 1)) & 1) ++k;
  // The carry into the exponent.
  int exponent = p.exponent;
  if (k == kHiddenBit << 1) {
    k = kHiddenBit;
    ++exponent;
    if (exponent >= kOverflowExponent) ThrowFloatingPointOverflow();
  }
  return Real6FromHeld(
      real6_detail::Store(Compose({ExtKind::kFinite, p.negative, exponent, k << kDroppedBits})));
}
Real6 ToReal6BySplitting(Extended x);
inline Real6 ToReal6(Extended x) {
  if constexpr (kSoftWorkingPrecision) {
    return ToReal6ByParts(x);  // a software value is held as its parts
  } else {
    return ToReal6BySplitting(x);
  }
}
// Exact.
inline Extended FromReal6(Real6 v) { return real6_detail::Load(Real6AsDouble(v)); }

// The fast path's rounding. c is a double near a working-precision value x
// that ToReal6 would round; the caller has proved
//     |x - c| <= w - 2^-53 (|c| + w),
// or that x = c, with w = 0.
// Returns true, with ToReal6(x) in result, when every value within that
// reach of c rounds to one Real6 inside the range; false when it cannot tell
// (a rounding midpoint near c, or c near zero or near the overflow), and the
// exact path must be taken.
//
// Proof. ToReal6 is f(x) = sign(x) g(|x|), g rounding to 40 significant
// bits, halves upwards, decided on the first dropped bit of the 64-bit x;
// that bit alone decides whether |x| lies at or above the midpoint, so g is
// that rounding of the real |x|, and g is monotone. Let A = |c| and
// lo = fl(A - w), hi = fl(A + w), each rounded to nearest, so off by at most
// 2^-53 of its magnitude, which is at most A + w:
//     lo <= A - w + 2^-53 (A + w) <= A - |x - c| <= |x|  (the same for hi, above),
// given that x has the sign of c (below); with w = 0, lo = hi = A = |x|
// exactly. On a positive double's bits, adding
// 2^12 and clearing the 13 low bits is g: the 52 stored bits keep 39, a set
// first dropped bit carries into the kept ones, a carry out of them steps the
// exponent up as the value 2^(e+1). When g(lo) = g(hi), monotony gives
// g(|x|) = g(lo). Accepting only 2^-126 <= lo and hi < 2^126 makes lo > 0, so
// |x - c| < A and x has the sign of c; keeps |x| >= 2^-126 clear of the zero
// test made before rounding (|x| < 2^-128); and keeps g(|x|) <= g(hi) <= 2^126
// clear of the overflow at 2^127. NaNs and infinities fail the range test.
[[gnu::always_inline]] inline bool ToReal6Within(double c, double w, Real6& result) {
  using real6_detail::DoubleBits;
  constexpr uint64_t kSign = uint64_t{1} << 63;
  constexpr uint64_t kHalf = uint64_t{1} << 12, kDropped = (uint64_t{1} << 13) - 1;
  constexpr auto kLowest = static_cast<int64_t>(uint64_t{1023 - 126} << 52);  // 2^-126
  constexpr uint64_t kHighest = uint64_t{1023 + 126} << 52;                   // 2^126
  const uint64_t c_bits = DoubleBits(c);
  const double a = real6_detail::DoubleFromBits(c_bits & ~kSign);
  const uint64_t lo = DoubleBits(a - w), hi = DoubleBits(a + w);
  const uint64_t rounded_lo = (lo + kHalf) & ~kDropped, rounded_hi = (hi + kHalf) & ~kDropped;
  // As signed integers a negative lo lies below kLowest.
  if (!(static_cast<int64_t>(lo) >= kLowest && hi < kHighest && rounded_lo == rounded_hi)) {
    return false;
  }
  result = Real6FromHeld(real6_detail::DoubleFromBits(rounded_lo | (c_bits & kSign)));
  return true;
}

// The splitting, inline so that it stays in registers. The value is split
// (Veltkamp) into hi, itself rounded to nearest on 40 bits, and the exact rest
// x - hi. Rounding to nearest and the format's rounding differ only on a tie,
// where the rest is exactly half a unit of hi's 40th bit: unless it is one,
// and unless hi lies at an edge of the range (zero and tiny values, overflow),
// hi is the result. Those few go the way of the bits.
inline Real6 ToReal6BySplitting(Extended x) {
  const Extended split40 = ExtFromInt((int64_t{1} << 24) + 1);
  // Exact after the product.
  const Extended c = ExtMul(x, split40);
  const Extended hi = ExtSub(c, ExtSub(c, x));
  const Extended rest = ExtSub(x, hi);
  // Both are doubles where hi lies inside the range: hi has 40 bits, the rest 24.
  const uint64_t hi_bits = real6_detail::DoubleBits(real6_detail::ToDouble(hi));
  const uint64_t rest_bits = real6_detail::DoubleBits(real6_detail::ToDouble(rest));
  constexpr uint64_t kSign = uint64_t{1} << 63;
  constexpr int kMantissaBits = 52, kBias = 1023;
  const uint64_t exponent = hi_bits & ~kSign & ~((uint64_t{1} << kMantissaBits) - 1);
  // hi from 2^-127 to below 2^127, so that x is neither below 2^-128 nor too large.
  constexpr uint64_t kLowest = uint64_t{kBias - 127} << kMantissaBits;
  constexpr uint64_t kSpan = uint64_t{126 + 127} << kMantissaBits;
  const bool inside = exponent - kLowest <= kSpan;
  const bool tie = (rest_bits & ~kSign) == exponent - (uint64_t{40} << kMantissaBits);
  if (inside & !tie) return Real6FromHeld(real6_detail::Store(hi));
  return ToReal6ByParts(x);
}

// The fast path's second look, where ToReal6Within saw a midpoint within
// reach: x known as the double-double c + t to within b,
//     |x - (c + t)| <= b,   |t| + b <= 2^-46 |c| (as computed),
// far closer than one double's reach. Returns true with ToReal6(x) where the
// side of the one midpoint near c is sure; false on a tie or too near to
// tell, and outside 2^-126 <= |c| < 2^126.
//
// Proof. Let A = |c| in [2^e, 2^(e+1)), cell = 2^(e-39) the spacing of its
// 40-bit values (the binade below has cell/2), u = |x| - A. As computed,
// |t| + b <= 2^-46 A, so truly below 2^-45 A < 2^(e-44) = cell/32 (rounding
// moves it by 2^-52 of itself), which keeps x on c's side of zero and gives
// |u| <= |t| + b < cell/32. m, A's 40 bits with the first dropped bit set, is
// the midpoint of A's cell, and d = A - m is exact (one exponent, 13 low
// bits). Every other midpoint lies at least cell/4 from A (the last of the
// binade below lies cell/4 below its first value), or cell/2 - |d| within
// the binade. If |d| > cell/8, no midpoint lies within cell/8 of A, none
// between A and |x|, and g(|x|) = g(A), rounded on the bits as in
// ToReal6Within. Otherwise m is the only midpoint within reach, and
//     |x| - m = d + t' + r,   t' = t signed towards |c|,   |r| <= b;
// D = fl(d + t') is off by 2^-53 of itself, so |D| > 2b makes |d + t'| > b
// and |x| - m of D's sign: above m, g(|x|) is the 40-bit value above (the
// kept bits plus one, a carry stepping the exponent); below, the kept bits.
// A tie, |x| = m, never passes. A < 2^126 keeps the result at most 2^126.
[[gnu::always_inline]] inline bool ToReal6Near(double c, double t, double b, Real6& result) {
  using real6_detail::DoubleBits;
  using real6_detail::DoubleFromBits;
  constexpr uint64_t kSign = uint64_t{1} << 63, kExponent = uint64_t{0x7FF} << 52;
  constexpr uint64_t kHalf = uint64_t{1} << 12, kDropped = (uint64_t{1} << 13) - 1;
  constexpr uint64_t kLowest = uint64_t{1023 - 126} << 52, kHighest = uint64_t{1023 + 126} << 52;
  const uint64_t c_bits = DoubleBits(c), a_bits = c_bits & ~kSign;
  if (!(a_bits >= kLowest && a_bits < kHighest)) return false;  // NaNs too
  const double a = DoubleFromBits(a_bits);
  const double towards = (c_bits & kSign) ? -t : t;
  if (!(__builtin_fabs(towards) + b <= 0x1p-46 * a)) return false;
  const uint64_t kept = a_bits & ~kDropped;
  const double d = a - DoubleFromBits(kept | kHalf);
  const double cell = DoubleFromBits((a_bits & kExponent) - (uint64_t{39} << 52));
  uint64_t rounded;
  if (__builtin_fabs(d) > 0x1p-3 * cell) {
    rounded = (a_bits + kHalf) & ~kDropped;
  } else {
    const double side = d + towards;
    if (side > 2 * b) {
      rounded = kept + (kHalf << 1);
    } else if (side < -2 * b) {
      rounded = kept;
    } else {
      return false;
    }
  }
  result = Real6FromHeld(DoubleFromBits(rounded | (c_bits & kSign)));
  return true;
}

}  // namespace field
