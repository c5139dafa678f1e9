#include <bit>
#include <type_traits>

#include "field/real6_value.h"

namespace field {

namespace {

// A Real6 held as a double: the 39 stored fraction bits are the top of the
// double's 52, the exponent the double's own, and zero is +0.
constexpr int kFractionBits = 39;
constexpr int kDoubleFractionBits = 52, kDoubleBias = 1023;
constexpr int kUnusedBits = kDoubleFractionBits - kFractionBits;  // 13, always zero
constexpr uint64_t kFractionMask = (uint64_t{1} << kFractionBits) - 1;

Real6 Held(bool negative, int exponent, uint64_t fraction39) {
  const uint64_t bits = (uint64_t{negative} << 63) |
                        (static_cast<uint64_t>(exponent + kDoubleBias) << kDoubleFractionBits) |
                        (fraction39 << kUnusedBits);
  return Real6FromHeld(real6_detail::DoubleFromBits(bits));
}

}  // namespace

FloatingPointOverflow::FloatingPointOverflow() : std::runtime_error("floating-point overflow") {}

namespace {
const FloatingPointOverflow kOverflow;
static_assert(std::is_nothrow_copy_constructible_v<FloatingPointOverflow>);
}  // namespace

void ThrowFloatingPointOverflow() { throw kOverflow; }

// A Real6 is never a NaN, and its zero is +0 alone: equal values are equal doubles.
bool operator==(Real6 a, Real6 b) { return Real6AsDouble(a) == Real6AsDouble(b); }

Real6 IntToReal6(int32_t n) {
  if (n == 0) return Real6();
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const int top = 31 - std::countl_zero(magnitude);
  return Held(n < 0, top,
              (static_cast<uint64_t>(magnitude) << (kFractionBits - top)) & kFractionMask);
}

Real6Bytes ToBytes(Real6 v) {
  const uint64_t bits = real6_detail::DoubleBits(Real6AsDouble(v));
  Real6Bytes bytes{};
  const auto biased = static_cast<int>((bits >> kDoubleFractionBits) & 0x7FF);
  if (biased == 0) return bytes;
  const uint64_t fraction = (bits >> kUnusedBits) & kFractionMask;
  bytes[0] = static_cast<uint8_t>(biased - kDoubleBias + kReal6Bias);
  for (size_t i = 1; i <= 5; ++i) bytes[i] = static_cast<uint8_t>(fraction >> (8 * (i - 1)));
  if (bits >> 63) bytes[5] |= 0x80;
  return bytes;
}

Real6 Real6FromBytes(const Real6Bytes& bytes) {
  if (bytes[0] == 0) return Real6();
  uint64_t raw = 0;  // bytes 1..5, the lowest first
  for (size_t i = 5; i >= 1; --i) raw = (raw << 8) | bytes[i];
  const bool negative = (raw >> kFractionBits) != 0;
  return Held(negative, bytes[0] - kReal6Bias, raw & kFractionMask);
}

}  // namespace field
