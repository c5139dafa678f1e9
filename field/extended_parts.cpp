/*
 * Takes numbers in the x87's ten bytes, integers and singles apart into ExtParts, compares them in
 * that form, and turns them back into bytes or a double. Finite values share one form, with bit 63
 * of the significand set, either because the input had it or because Normalised shifted it there.
 * The comparisons depend on that form, since it gives each magnitude a single exponent and
 * significand.
 */
#include "field/extended_parts.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace field {

namespace {

constexpr int kMaxBiased = 0x7FFF;

// Ignores the signs, and expects the callers to have dealt with NaN. The exponent may decide
// before the significand only because both significands have bit 63 set.
int MagnitudeOrder(const ExtParts& a, const ExtParts& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;  // zero < finite < infinite
  if (a.kind != ExtKind::kFinite) return 0;
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  if (a.significand != b.significand) return a.significand < b.significand ? -1 : 1;
  return 0;
}

// value = magnitude x 2^exponent, magnitude not zero
ExtParts Normalised(bool negative, uint64_t magnitude, int exponent) {
  // For magnitude 3 and exponent 0 the shift is 62, giving exponent 1 and significand 3 x 2^62,
  // that is 1.5 x 2. A zero magnitude would shift by 64, which C++ leaves undefined, so callers
  // test for zero first.
  const int shift = std::countl_zero(magnitude);
  return {ExtKind::kFinite, negative, exponent + 63 - shift, magnitude << shift};
}

}  // namespace

ExtParts PartsFromX87Bits(const X87Bits& bits) {
  // When exponent and significand are both zero no branch sets the kind, so p stays kZero and
  // keeps its sign: -0 survives.
  uint64_t mant = 0;
  for (std::size_t i = 8; i-- > 0;) mant = (mant << 8) | bits[i];
  const int sign_exp = bits[8] | (bits[9] << 8);
  ExtParts p;
  p.negative = (sign_exp & 0x8000) != 0;
  const int biased = sign_exp & kMaxBiased;
  if (biased == kMaxBiased) {
    p.kind = mant == kExtendedIntegerBit ? ExtKind::kInfinite : ExtKind::kNaN;
  } else if (biased == 0) {
    // Subnormal (or pseudo-denormal): the exponent of biased 1, no hidden bit.
    if (mant != 0) p = Normalised(p.negative, mant, kExtendedMinNormalExponent - 63);
  } else if ((mant & kExtendedIntegerBit) == 0) {
    p.kind = ExtKind::kNaN;
  } else {
    p.kind = ExtKind::kFinite;
    p.significand = mant;
    p.exponent = biased - kExtendedBias;
  }
  return p;
}

X87Bits X87BitsFromParts(const ExtParts& p) {
  uint64_t mant = 0;
  int biased = 0;
  switch (p.kind) {
    case ExtKind::kZero:
      break;
    case ExtKind::kInfinite:
      mant = kExtendedIntegerBit;
      biased = kMaxBiased;
      break;
    case ExtKind::kNaN:
      mant = kExtendedIntegerBit | (kExtendedIntegerBit >> 1);  // the quiet NaN the x87 makes
      biased = kMaxBiased;
      break;
    case ExtKind::kFinite:
      if (p.exponent >= kExtendedMinNormalExponent) {
        mant = p.significand;
        biased = p.exponent + kExtendedBias;
      } else {
        // Below the normal range the significand moves right and the biased exponent stays 0. This
        // undoes the shift Normalised made on reading, so a subnormal gets its own bits back.
        // Shifting by 64 or more is undefined in C++, hence the explicit 0.
        const int shift = kExtendedMinNormalExponent - p.exponent;
        mant = shift < 64 ? p.significand >> shift : 0;
      }
      break;
  }
  X87Bits bits{};
  for (std::size_t i = 0; i < 8; ++i) bits[i] = static_cast<uint8_t>(mant >> (8 * i));
  const int sign_exp = biased | (p.negative ? 0x8000 : 0);
  bits[8] = static_cast<uint8_t>(sign_exp);
  bits[9] = static_cast<uint8_t>(sign_exp >> 8);
  return bits;
}

ExtParts PropagatedNaN(const ExtParts& a, const ExtParts& b) {
  const bool a_nan = a.kind == ExtKind::kNaN, b_nan = b.kind == ExtKind::kNaN;
  if (a_nan && b_nan) return {ExtKind::kNaN, a.negative && b.negative, 0, 0};
  if (a_nan) return {ExtKind::kNaN, a.negative, 0, 0};
  if (b_nan) return {ExtKind::kNaN, b.negative, 0, 0};
  return {};
}

bool PartsLess(const ExtParts& x, const ExtParts& y) {
  if (x.kind == ExtKind::kNaN || y.kind == ExtKind::kNaN) return false;
  if (x.kind == ExtKind::kZero && y.kind == ExtKind::kZero) return false;
  const bool x_neg = x.negative && x.kind != ExtKind::kZero;
  const bool y_neg = y.negative && y.kind != ExtKind::kZero;
  if (x_neg != y_neg) return x_neg;
  const int order = MagnitudeOrder(x, y);
  // Of two negatives the larger magnitude is the lesser: for -3 and -2 the order is 1, so -3 is
  // less.
  return x_neg ? order > 0 : order < 0;
}

bool PartsEqual(const ExtParts& x, const ExtParts& y) {
  if (x.kind == ExtKind::kNaN || y.kind == ExtKind::kNaN) return false;
  if (x.kind == ExtKind::kZero && y.kind == ExtKind::kZero) return true;
  return x.negative == y.negative && MagnitudeOrder(x, y) == 0;
}

ExtParts PartsFromInt(int64_t n) {
  if (n == 0) return {};
  // Negated as unsigned because the lowest int64_t has no positive counterpart; here it gives 2^63
  // as it should.
  const uint64_t magnitude =
      n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  return Normalised(n < 0, magnitude, 0);
}

ExtParts PartsFromSingle(float f) {
  uint32_t bits;  // std::bit_cast is missing from emscripten's libc++
  std::memcpy(&bits, &f, sizeof bits);
  const int biased = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & 0x7FFFFF;
  ExtParts p;
  p.negative = (bits >> 31) != 0;
  if (biased == 0xFF) {
    p.kind = fraction == 0 ? ExtKind::kInfinite : ExtKind::kNaN;
  } else if (biased == 0) {
    if (fraction != 0) p = Normalised(p.negative, fraction, -149);  // fraction x 2^-149
  } else {
    // Puts back the hidden bit and counts the 23 fraction bits as an integer: 1.0 has biased
    // exponent 127, so it is 0x800000 x 2^-23, which normalises to exponent 0.
    p = Normalised(p.negative, 0x800000 | fraction, biased - 127 - 23);
  }
  return p;
}

double PartsToDouble(const ExtParts& p) {
  double magnitude = 0.0;
  switch (p.kind) {
    case ExtKind::kZero:
      break;
    case ExtKind::kInfinite:
      magnitude = HUGE_VAL;
      break;
    case ExtKind::kNaN:
      magnitude = std::nan("");
      break;
    case ExtKind::kFinite:
      // The cast rounds 64 significant bits to a double's 53, and ldexp gives infinity or zero
      // where the exponent lies far outside a double's range.
      magnitude = std::ldexp(static_cast<double>(p.significand), p.exponent - 63);
      break;
  }
  return p.negative ? -magnitude : magnitude;
}

}  // namespace field
