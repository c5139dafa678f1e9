#pragma once
// The 80-bit extended format taken apart (sign, exponent, 64-bit significand),
// and everything about it that needs no rounding: the x87 byte layout,
// comparisons, exact conversions. The software working precisions hold their
// values this way; the x87 one uses it to look inside a long double.

#include <array>
#include <cstdint>

namespace field {

// The format's layout, as the x87 keeps it in memory: the 64-bit significand,
// then sign and biased exponent; little-endian.
using X87Bits = std::array<uint8_t, 10>;
constexpr int kExtendedBias = 16383;
constexpr int kExtendedMinNormalExponent = -16382;
constexpr int kExtendedMaxExponent = 16383;
constexpr uint64_t kExtendedIntegerBit = uint64_t{1} << 63;

enum class ExtKind : uint8_t { kZero, kFinite, kInfinite, kNaN };

// A value taken apart: for kFinite, value = (-1)^negative x significand x
// 2^(exponent - 63) with bit 63 of the significand set (subnormals are
// normalised here, so exponent may lie below kExtendedMinNormalExponent).
// A NaN keeps its sign but not its payload.
struct ExtParts {
  ExtKind kind = ExtKind::kZero;
  bool negative = false;
  int32_t exponent = 0;
  uint64_t significand = 0;
};

// Unnormals and pseudo-infinities read as NaN, as the x87 treats them.
ExtParts PartsFromX87Bits(const X87Bits& bits);
// A NaN becomes the x87's quiet NaN with the parts' sign.
X87Bits X87BitsFromParts(const ExtParts& parts);

// The NaN an invalid operation gives on the x87 (0/0, inf - inf, sqrt of a
// negative): the "indefinite", sign set.
constexpr ExtParts kExtendedIndefinite{ExtKind::kNaN, true, 0, 0};
// The result of an operation with a NaN operand: that NaN, its sign as it
// stands (a subtraction does not flip it); of two, the x87 takes the one with
// the larger payload, and the positive one of equal payloads: payloads are not
// kept, so the positive one. Kind kZero when neither is NaN.
ExtParts PropagatedNaN(const ExtParts& a, const ExtParts& b);

bool PartsLess(const ExtParts& a, const ExtParts& b);   // false when either is NaN
bool PartsEqual(const ExtParts& a, const ExtParts& b);  // +0 equals -0; NaN equals nothing

ExtParts PartsFromInt(int64_t n);   // exact
ExtParts PartsFromSingle(float f);  // exact
// An approximation, for printing values and for tests that check magnitudes.
double PartsToDouble(const ExtParts& parts);

}  // namespace field
