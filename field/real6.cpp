#include "field/real6.h"

#include <bit>

namespace field {

namespace {

constexpr int kFractionBits = 39;
constexpr uint64_t kHiddenBit = uint64_t{1} << kFractionBits;
constexpr int kDroppedBits = 64 - (kFractionBits + 1);  // 24
constexpr int kMinExponent = 1 - kReal6Bias;            // 2^-128
constexpr int kOverflowExponent = 127;

Real6 Pack(bool negative, int exponent, uint64_t fraction) {
  Real6 v;
  v.bytes[0] = static_cast<uint8_t>(exponent + kReal6Bias);
  for (int i = 1; i <= 5; ++i) v.bytes[i] = static_cast<uint8_t>(fraction >> (8 * (i - 1)));
  if (negative) v.bytes[5] |= 0x80;
  return v;
}

}  // namespace

FloatingPointOverflow::FloatingPointOverflow() : std::runtime_error("floating-point overflow") {}

Real6 ToReal6(Extended x) {
  const ExtParts p = Decompose(x);
  // 1. Zero, and everything below 2^-128 before any rounding, sign dropped.
  if (p.kind == ExtKind::kZero || (p.kind == ExtKind::kFinite && p.exponent < kMinExponent)) {
    return Real6{};
  }
  // 2. Too large (infinities and NaNs alike).
  if (p.kind != ExtKind::kFinite || p.exponent >= kOverflowExponent) throw FloatingPointOverflow();
  // 3. The upper 40 bits, plus one when the first dropped bit is set.
  uint64_t k = p.significand >> kDroppedBits;
  if ((p.significand >> (kDroppedBits - 1)) & 1) ++k;
  // 4. The carry into the exponent.
  int exponent = p.exponent;
  if (k == kHiddenBit << 1) {
    k = kHiddenBit;
    ++exponent;
    if (exponent >= kOverflowExponent) throw FloatingPointOverflow();
  }
  // 5.
  return Pack(p.negative, exponent, k - kHiddenBit);
}

Extended FromReal6(Real6 v) {
  ExtParts p;
  if (v.bytes[0] == 0) return Compose(p);
  uint64_t fraction = v.bytes[5] & 0x7F;
  for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | v.bytes[i];
  p.kind = ExtKind::kFinite;
  p.negative = (v.bytes[5] & 0x80) != 0;
  p.exponent = v.bytes[0] - kReal6Bias;
  p.significand = (kHiddenBit | fraction) << kDroppedBits;
  return Compose(p);
}

Real6 IntToReal6(int32_t n) {
  if (n == 0) return Real6{};
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const int top = 31 - std::countl_zero(magnitude);
  const uint64_t fraction =
      (static_cast<uint64_t>(magnitude) << (kFractionBits - top)) - kHiddenBit;
  return Pack(n < 0, top, fraction);
}

}  // namespace field
