#pragma once
// The working precision: the 80-bit extended format (sign, 15-bit exponent,
// 64-bit significand with an explicit integer bit). Every Ext* operation that
// rounds says so in its name's comment; none hides behind an operator.
//
// On x86-64 with GCC or Clang `long double` is that format and the hardware
// rounds each operation to nearest even. Elsewhere (EQUIPOT_SOFT_FLOAT) GNU
// MPFR does the same work at 64-bit precision over the extended exponent
// range, subnormals included, so that both agree bit for bit.

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>

#ifndef EQUIPOT_SOFT_FLOAT
#define EQUIPOT_SOFT_FLOAT 0
#endif

namespace field {

constexpr bool kSoftWorkingPrecision = EQUIPOT_SOFT_FLOAT != 0;

// The working precision's layout, as the x87 keeps it in memory: the 64-bit
// significand, then sign and biased exponent; little-endian.
using X87Bits = std::array<uint8_t, 10>;
constexpr int kExtendedBias = 16383;
constexpr int kExtendedMinNormalExponent = -16382;
constexpr int kExtendedMaxExponent = 16383;

enum class ExtKind : uint8_t { kZero, kFinite, kInfinite, kNaN };

// A value taken apart: for kFinite, value = (-1)^negative x significand x
// 2^(exponent - 63) with bit 63 of the significand set (subnormals are
// normalised here, so exponent may lie below kExtendedMinNormalExponent).
struct ExtParts {
  ExtKind kind = ExtKind::kZero;
  bool negative = false;
  int32_t exponent = 0;
  uint64_t significand = 0;
};

#if EQUIPOT_SOFT_FLOAT

// Held taken apart; the operations hand it to MPFR without allocating.
struct Extended {
  ExtParts parts;
};

Extended ExtAdd(Extended a, Extended b);  // a + b, rounded to nearest even
Extended ExtSub(Extended a, Extended b);  // a - b, rounded to nearest even
Extended ExtMul(Extended a, Extended b);  // a x b, rounded to nearest even
Extended ExtDiv(Extended a, Extended b);  // a / b, rounded to nearest even
Extended ExtSqrt(Extended a);             // square root, rounded to nearest even

inline ExtParts Decompose(Extended a) { return a.parts; }
// Exact: the parts must describe a value of the format.
inline Extended Compose(ExtParts parts) { return Extended{parts}; }

X87Bits ToX87Bits(Extended a);
Extended FromX87Bits(const X87Bits& bits);

// Exact.
inline Extended ExtAbs(Extended a) {
  a.parts.negative = false;
  return a;
}
inline Extended ExtNegate(Extended a) {
  a.parts.negative = !a.parts.negative;
  return a;
}
bool ExtLess(Extended a, Extended b);   // false when either is NaN
bool ExtEqual(Extended a, Extended b);  // +0 equals -0; NaN equals nothing
inline bool ExtGreater(Extended a, Extended b) { return ExtLess(b, a); }
Extended ExtFromInt(int64_t n);   // exact
Extended ExtFromSingle(float f);  // exact

#else

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && sizeof(long double) >= 10,
              "long double is not the x87 extended format: configure with EQUIPOT_SOFT_FLOAT=ON");

struct Extended {
  long double value;
};

// The x87 rounds each of these to a 64-bit significand, to nearest even.
inline Extended ExtAdd(Extended a, Extended b) { return {a.value + b.value}; }
inline Extended ExtSub(Extended a, Extended b) { return {a.value - b.value}; }
inline Extended ExtMul(Extended a, Extended b) { return {a.value * b.value}; }
inline Extended ExtDiv(Extended a, Extended b) { return {a.value / b.value}; }
inline Extended ExtSqrt(Extended a) { return {__builtin_sqrtl(a.value)}; }

inline X87Bits ToX87Bits(Extended a) {
  X87Bits bits;
  std::memcpy(bits.data(), &a.value, bits.size());
  return bits;
}

inline Extended FromX87Bits(const X87Bits& bits) {
  Extended a{0.0L};  // clears the padding bytes past the tenth
  std::memcpy(&a.value, bits.data(), bits.size());
  return a;
}

// Zeros, subnormals, infinities and NaNs.
ExtParts DecomposeSpecial(Extended a);
Extended ComposeSpecial(ExtParts parts);

// The x87 keeps the significand in bytes 0..7 and sign and exponent in 8..9.
inline ExtParts Decompose(Extended a) {
  uint64_t significand;
  uint16_t sign_exponent;
  std::memcpy(&significand, &a.value, 8);
  std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&a.value) + 8, 2);
  const int biased = sign_exponent & 0x7FFF;
  if (biased == 0 || biased == 0x7FFF || (significand >> 63) == 0) return DecomposeSpecial(a);
  return {ExtKind::kFinite, (sign_exponent >> 15) != 0, biased - kExtendedBias, significand};
}

// Exact: the parts must describe a value of the format.
inline Extended Compose(ExtParts parts) {
  if (parts.kind != ExtKind::kFinite || parts.exponent < kExtendedMinNormalExponent) {
    return ComposeSpecial(parts);
  }
  const auto sign_exponent =
      static_cast<uint16_t>((parts.exponent + kExtendedBias) | (parts.negative ? 0x8000 : 0));
  Extended a{0.0L};  // clears the padding bytes past the tenth
  std::memcpy(&a.value, &parts.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&a.value) + 8, &sign_exponent, 2);
  return a;
}

// Exact.
inline Extended ExtAbs(Extended a) { return {__builtin_fabsl(a.value)}; }
inline Extended ExtNegate(Extended a) { return {-a.value}; }
inline bool ExtLess(Extended a, Extended b) { return a.value < b.value; }
inline bool ExtEqual(Extended a, Extended b) { return a.value == b.value; }
inline bool ExtGreater(Extended a, Extended b) { return a.value > b.value; }
inline Extended ExtFromInt(int64_t n) { return {static_cast<long double>(n)}; }
inline Extended ExtFromSingle(float f) { return {static_cast<long double>(f)}; }

#endif

// An approximation, for printing values and for tests that check magnitudes.
double ExtToDouble(Extended a);

}  // namespace field
