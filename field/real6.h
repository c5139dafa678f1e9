#pragma once
// The six-byte real's conversions between it and the working precision: the
// format's rounding, done two ways, and the exact way back. The value itself,
// with the fast path's roundings of doubles, is in real6_value.h.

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

}  // namespace field
