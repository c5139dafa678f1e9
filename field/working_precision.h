#pragma once
// The working precision: the 80-bit extended format (sign, 15-bit exponent,
// 64-bit significand with an explicit integer bit). Every Ext* operation that
// rounds says so in its name's comment; none hides behind an operator.
//
// Three implementations agree bit for bit; CMake picks one per library
// (EQUIPOT_WORKING_PRECISION):
// - x87: `long double` on x86 with GCC or Clang, where the hardware rounds
//   each operation to nearest even;
// - portable: the integer arithmetic of portable_extended.h, for machines
//   whose `long double` is another format (ARM, WebAssembly);
// - mpfr: GNU MPFR at 64 bits over the x87 exponent range with subnormals.
// The two software ones hold a value taken apart, as ExtParts.

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "field/extended_parts.h"

// Code compiled once and linked with every precision's field library (the
// object libraries CMake marks with equipot_precision_neutral) must not see
// a precision of its own.
#ifdef EQUIPOT_PRECISION_NEUTRAL
#error "code compiled once for every working precision includes the working precision"
#endif

#if defined(EQUIPOT_WORKING_PRECISION_PORTABLE) && defined(EQUIPOT_WORKING_PRECISION_MPFR)
#error "choose one working precision"
#endif
#if defined(EQUIPOT_WORKING_PRECISION_PORTABLE) || defined(EQUIPOT_WORKING_PRECISION_MPFR)
#define EQUIPOT_EXTENDED_AS_PARTS 1
#else
#define EQUIPOT_EXTENDED_AS_PARTS 0
#endif
#ifdef EQUIPOT_WORKING_PRECISION_PORTABLE
#include "field/portable_extended.h"
#endif

namespace field {

enum class WorkingPrecision { kX87, kPortable, kMpfr };
#if defined(EQUIPOT_WORKING_PRECISION_PORTABLE)
constexpr WorkingPrecision kWorkingPrecision = WorkingPrecision::kPortable;
#elif defined(EQUIPOT_WORKING_PRECISION_MPFR)
constexpr WorkingPrecision kWorkingPrecision = WorkingPrecision::kMpfr;
#else
constexpr WorkingPrecision kWorkingPrecision = WorkingPrecision::kX87;
#endif
constexpr bool kSoftWorkingPrecision = kWorkingPrecision != WorkingPrecision::kX87;

constexpr const char* WorkingPrecisionName(WorkingPrecision p) {
  switch (p) {
    case WorkingPrecision::kX87:
      return "x87 long double";
    case WorkingPrecision::kPortable:
      return "portable integer extended";
    case WorkingPrecision::kMpfr:
      return "MPFR extended";
  }
  return "";
}

#if EQUIPOT_EXTENDED_AS_PARTS

struct Extended {
  ExtParts parts;
};

#ifdef EQUIPOT_WORKING_PRECISION_PORTABLE
inline Extended ExtAdd(Extended a, Extended b) { return {PortableAdd(a.parts, b.parts)}; }
inline Extended ExtSub(Extended a, Extended b) { return {PortableSub(a.parts, b.parts)}; }
inline Extended ExtMul(Extended a, Extended b) { return {PortableMul(a.parts, b.parts)}; }
inline Extended ExtDiv(Extended a, Extended b) { return {PortableDiv(a.parts, b.parts)}; }
inline Extended ExtSqrt(Extended a) { return {PortableSqrt(a.parts)}; }
#else
// MPFR works on its own copies, without allocating.
Extended ExtAdd(Extended a, Extended b);  // a + b, rounded to nearest even
Extended ExtSub(Extended a, Extended b);  // a - b, rounded to nearest even
Extended ExtMul(Extended a, Extended b);  // a x b, rounded to nearest even
Extended ExtDiv(Extended a, Extended b);  // a / b, rounded to nearest even
Extended ExtSqrt(Extended a);             // square root, rounded to nearest even
#endif

inline ExtParts Decompose(Extended a) { return a.parts; }
// Exact: the parts must describe a value of the format.
inline Extended Compose(ExtParts parts) { return Extended{parts}; }

inline X87Bits ToX87Bits(Extended a) { return X87BitsFromParts(a.parts); }
inline Extended FromX87Bits(const X87Bits& bits) { return Extended{PartsFromX87Bits(bits)}; }

// Exact.
inline Extended ExtAbs(Extended a) {
  a.parts.negative = false;
  return a;
}
inline Extended ExtNegate(Extended a) {
  a.parts.negative = !a.parts.negative;
  return a;
}
inline bool ExtLess(Extended a, Extended b) { return PartsLess(a.parts, b.parts); }
inline bool ExtEqual(Extended a, Extended b) { return PartsEqual(a.parts, b.parts); }
inline bool ExtGreater(Extended a, Extended b) { return PartsLess(b.parts, a.parts); }
inline Extended ExtFromInt(int64_t n) { return {PartsFromInt(n)}; }
inline Extended ExtFromSingle(float f) { return {PartsFromSingle(f)}; }

// An approximation, for printing values and for tests that check magnitudes.
inline double ExtToDouble(Extended a) { return PartsToDouble(a.parts); }

#else

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && sizeof(long double) >= 10,
              "long double is not the x87 extended format: configure with "
              "EQUIPOT_WORKING_PRECISION=portable");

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

// The x87 keeps the significand in bytes 0..7 and sign and exponent in 8..9;
// zeros, subnormals, infinities and NaNs go the long way, through X87Bits.
inline ExtParts Decompose(Extended a) {
  uint64_t significand;
  uint16_t sign_exponent;
  std::memcpy(&significand, &a.value, 8);
  std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&a.value) + 8, 2);
  const int biased = sign_exponent & 0x7FFF;
  if (biased == 0 || biased == 0x7FFF || (significand >> 63) == 0) {
    return PartsFromX87Bits(ToX87Bits(a));
  }
  return {ExtKind::kFinite, (sign_exponent >> 15) != 0, biased - kExtendedBias, significand};
}

// Exact: the parts must describe a value of the format.
inline Extended Compose(ExtParts parts) {
  if (parts.kind != ExtKind::kFinite || parts.exponent < kExtendedMinNormalExponent) {
    return FromX87Bits(X87BitsFromParts(parts));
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

// An approximation, for printing values and for tests that check magnitudes.
inline double ExtToDouble(Extended a) { return static_cast<double>(a.value); }

#endif

}  // namespace field
