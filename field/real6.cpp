#include "field/real6.h"

#include <bit>
#include <type_traits>

namespace field {

namespace {

constexpr int kFractionBits = 39;
constexpr uint64_t kHiddenBit = uint64_t{1} << kFractionBits;
constexpr int kDroppedBits = 64 - (kFractionBits + 1);  // 24
constexpr int kMinExponent = 1 - kReal6Bias;            // 2^-128
constexpr int kOverflowExponent = 127;

ExtParts Parts(bool negative, int exponent, uint64_t significand40) {
  return {ExtKind::kFinite, negative, exponent, significand40 << kDroppedBits};
}

}  // namespace

FloatingPointOverflow::FloatingPointOverflow() : std::runtime_error("floating-point overflow") {}

namespace {
const FloatingPointOverflow kOverflow;
static_assert(std::is_nothrow_copy_constructible_v<FloatingPointOverflow>);
}  // namespace

void ThrowFloatingPointOverflow() { throw kOverflow; }

bool operator==(Real6 a, Real6 b) { return ToX87Bits(FromReal6(a)) == ToX87Bits(FromReal6(b)); }

Real6 ToReal6ByParts(Extended x) {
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
  return Real6(Compose(Parts(p.negative, exponent, k)));
}

Real6 IntToReal6(int32_t n) {
  if (n == 0) return Real6();
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const int top = 31 - std::countl_zero(magnitude);
  return Real6(
      Compose(Parts(n < 0, top, static_cast<uint64_t>(magnitude) << (kFractionBits - top))));
}

Real6Bytes ToBytes(Real6 v) {
  const ExtParts p = Decompose(FromReal6(v));
  Real6Bytes bytes{};
  if (p.kind != ExtKind::kFinite) return bytes;
  const uint64_t fraction = (p.significand >> kDroppedBits) - kHiddenBit;
  bytes[0] = static_cast<uint8_t>(p.exponent + kReal6Bias);
  for (size_t i = 1; i <= 5; ++i) bytes[i] = static_cast<uint8_t>(fraction >> (8 * (i - 1)));
  if (p.negative) bytes[5] |= 0x80;
  return bytes;
}

Real6 Real6FromBytes(const Real6Bytes& bytes) {
  if (bytes[0] == 0) return Real6();
  uint64_t raw = 0;  // bytes 1..5, the lowest first
  for (size_t i = 5; i >= 1; --i) raw = (raw << 8) | bytes[i];
  const bool negative = (raw >> kFractionBits) != 0;
  return Real6(
      Compose(Parts(negative, bytes[0] - kReal6Bias, kHiddenBit | (raw & (kHiddenBit - 1)))));
}

}  // namespace field
