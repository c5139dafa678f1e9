#include "field/portable_extended.h"

#include <bit>

namespace field {

namespace {

// GCC and Clang have it on every 64-bit target, WebAssembly included.
using uint128 = unsigned __int128;

constexpr uint64_t kHalf = kExtendedIntegerBit;  // half a unit in the last place, in `extra`

int CountLeadingZeros128(uint128 x) {
  const auto high = static_cast<uint64_t>(x >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<uint64_t>(x));
}

// x >> count, with every bit shifted out ORed into bit 0 ("jammed"), so that
// a later rounding still sees that something lay below.
uint128 ShiftRightJam128(uint128 x, int count) {
  if (count <= 0) return x;
  if (count >= 128) return x != 0 ? 1 : 0;
  const uint128 lost = x << (128 - count);
  return (x >> count) | (lost != 0 ? 1 : 0);
}

ExtParts Zero(bool negative) { return {ExtKind::kZero, negative, 0, 0}; }
ExtParts Infinity(bool negative) { return {ExtKind::kInfinite, negative, 0, 0}; }

// The one rounding of every operation. The exact result is
//   (significand + extra / 2^64) x 2^(exponent - 63),
// significand with bit 63 set, extra the next 64 bits with anything below
// them jammed into its bit 0. Rounds to nearest even onto the format's grid
// (64 significant bits, or the fixed step 2^-16445 of the subnormals); past
// the largest finite value it gives infinity.
ExtParts RoundPackToExtended(bool negative, int32_t exponent, uint64_t significand,
                             uint64_t extra) {
  const bool subnormal = exponent < kExtendedMinNormalExponent;
  if (subnormal) {
    // Move the value onto the grid of the smallest exponent first.
    const uint128 wide = ShiftRightJam128((uint128{significand} << 64) | extra,
                                          kExtendedMinNormalExponent - exponent);
    significand = static_cast<uint64_t>(wide >> 64);
    extra = static_cast<uint64_t>(wide);
    exponent = kExtendedMinNormalExponent;
  }
  const bool round_up = extra > kHalf || (extra == kHalf && (significand & 1) != 0);
  if (round_up) {
    ++significand;
    if (significand == 0) {  // carried out of the top: 2^64 = 2^63 x 2
      significand = kExtendedIntegerBit;
      ++exponent;
    }
  }
  if (exponent > kExtendedMaxExponent) return Infinity(negative);
  if (!subnormal) return {ExtKind::kFinite, negative, exponent, significand};
  if (significand == 0) return Zero(negative);
  // Subnormals are held normalised (a rounding up may have reached 2^-16382).
  const int shift = std::countl_zero(significand);
  return {ExtKind::kFinite, negative, exponent - shift, significand << shift};
}

// The exact result wide x 2^(exponent - 127), wide not zero.
ExtParts NormaliseRoundPack(bool negative, int32_t exponent, uint128 wide) {
  const int shift = CountLeadingZeros128(wide);
  wide <<= shift;
  return RoundPackToExtended(negative, exponent - shift, static_cast<uint64_t>(wide >> 64),
                             static_cast<uint64_t>(wide));
}

// floor(sqrt(x)) of a 32-bit x, two bits at a time from the top.
uint32_t IntegerSquareRoot32(uint32_t x) {
  uint32_t remainder = 0, root = 0;
  for (int i = 0; i < 16; ++i) {
    remainder = (remainder << 2) | (x >> 30);
    x <<= 2;
    const uint32_t trial = (root << 2) | 1;  // 2 root + 1 at this step's scale
    root <<= 1;
    if (remainder >= trial) {
      remainder -= trial;
      root |= 1;
    }
  }
  return root;
}

// floor(sqrt(x)) for an x whose top bit is one of the two highest of Wide,
// from the root of its upper half: shifted up, that gives the upper half of
// the root's bits, short of the true root by less than 2^(bits of Narrow / 2),
// and one Newton step from below, s' = (s + x / s) / 2, lands on the root or
// one above it.
template <typename Wide, typename Narrow>
Narrow SquareRootFromUpperHalf(Wide x, Narrow upper_half_root) {
  constexpr int kNarrowBits = 8 * sizeof(Narrow);
  const Wide estimate = Wide{upper_half_root} << (kNarrowBits / 2);
  Wide root = (estimate + x / estimate) / 2;
  if (root >> kNarrowBits != 0) root = static_cast<Narrow>(~Narrow{0});  // the largest Narrow
  if (root * root > x) --root;
  return static_cast<Narrow>(root);
}

// floor(sqrt(x)) for x from 2^126 up: 16, then 32, then 64 bits of root.
uint64_t IntegerSquareRoot128(uint128 x) {
  const auto upper = static_cast<uint64_t>(x >> 64);
  const uint32_t upper_root =
      SquareRootFromUpperHalf(upper, IntegerSquareRoot32(static_cast<uint32_t>(upper >> 32)));
  return SquareRootFromUpperHalf(x, uint64_t{upper_root});
}

bool MagnitudeLess(const ExtParts& a, const ExtParts& b) {
  if (a.exponent != b.exponent) return a.exponent < b.exponent;
  return a.significand < b.significand;
}

// a + b or a - b of two finite non-zero values, by whether their signs agree
// once b's sign is taken as it enters (negated for a subtraction).
ExtParts AddFinite(const ExtParts& a, bool a_negative, const ExtParts& b, bool b_negative) {
  const bool subtract = a_negative != b_negative;
  if (subtract && a.exponent == b.exponent && a.significand == b.significand) {
    return Zero(false);  // exact cancellation: +0 when rounding to nearest
  }
  // The larger magnitude first; the result takes its sign.
  const bool swap = MagnitudeLess(a, b);
  const ExtParts& big = swap ? b : a;
  const ExtParts& small = swap ? a : b;
  const bool negative = swap ? b_negative : a_negative;
  // Both significands with their top bit at bit 126: room for the carry of a
  // sum, and 63 bits below the result's last place for the smaller operand.
  const uint128 x = uint128{big.significand} << 63;
  const uint128 y =
      ShiftRightJam128(uint128{small.significand} << 63, big.exponent - small.exponent);
  return NormaliseRoundPack(negative, big.exponent + 1, subtract ? x - y : x + y);
}

ExtParts AddSigned(const ExtParts& a, const ExtParts& b, bool b_negative) {
  if (a.kind == ExtKind::kNaN || b.kind == ExtKind::kNaN) return PropagatedNaN(a, b);
  if (a.kind == ExtKind::kInfinite || b.kind == ExtKind::kInfinite) {
    if (a.kind == ExtKind::kInfinite && b.kind == ExtKind::kInfinite && a.negative != b_negative) {
      return kExtendedIndefinite;  // inf - inf
    }
    return a.kind == ExtKind::kInfinite ? a : Infinity(b_negative);
  }
  if (b.kind == ExtKind::kZero) {
    // -0 + -0 is -0; any other pair of zeros is +0.
    if (a.kind == ExtKind::kZero) return Zero(a.negative && b_negative);
    return a;
  }
  if (a.kind == ExtKind::kZero) return {b.kind, b_negative, b.exponent, b.significand};
  return AddFinite(a, a.negative, b, b_negative);
}

}  // namespace

ExtParts PortableAdd(const ExtParts& a, const ExtParts& b) { return AddSigned(a, b, b.negative); }

ExtParts PortableSub(const ExtParts& a, const ExtParts& b) { return AddSigned(a, b, !b.negative); }

ExtParts PortableMul(const ExtParts& a, const ExtParts& b) {
  if (a.kind == ExtKind::kNaN || b.kind == ExtKind::kNaN) return PropagatedNaN(a, b);
  const bool negative = a.negative != b.negative;
  if (a.kind == ExtKind::kInfinite || b.kind == ExtKind::kInfinite) {
    if (a.kind == ExtKind::kZero || b.kind == ExtKind::kZero) return kExtendedIndefinite;
    return Infinity(negative);
  }
  if (a.kind == ExtKind::kZero || b.kind == ExtKind::kZero) return Zero(negative);
  // The exact product of the significands, 127 or 128 bits.
  const uint128 product = uint128{a.significand} * b.significand;
  return NormaliseRoundPack(negative, a.exponent + b.exponent + 1, product);
}

ExtParts PortableDiv(const ExtParts& a, const ExtParts& b) {
  if (a.kind == ExtKind::kNaN || b.kind == ExtKind::kNaN) return PropagatedNaN(a, b);
  const bool negative = a.negative != b.negative;
  if (a.kind == ExtKind::kInfinite) {
    return b.kind == ExtKind::kInfinite ? kExtendedIndefinite : Infinity(negative);
  }
  if (b.kind == ExtKind::kInfinite) return Zero(negative);
  if (b.kind == ExtKind::kZero)
    return a.kind == ExtKind::kZero ? kExtendedIndefinite : Infinity(negative);
  if (a.kind == ExtKind::kZero) return Zero(negative);
  // A 64-bit quotient with its top bit set: the dividend's significand goes
  // up by 63 bits when it is not smaller than the divisor's, by 64 otherwise.
  int32_t exponent = a.exponent - b.exponent;
  int shift = 63;
  if (a.significand < b.significand) {
    shift = 64;
    --exponent;
  }
  const uint128 dividend = uint128{a.significand} << shift;
  const auto quotient = static_cast<uint64_t>(dividend / b.significand);
  const auto remainder = static_cast<uint64_t>(dividend - uint128{quotient} * b.significand);
  // What is left, remainder / divisor, only needs placing against one half:
  // above it, on it, or below it but not nothing.
  uint64_t extra = 0;
  if (remainder > b.significand - remainder) {
    extra = kHalf | 1;
  } else if (remainder == b.significand - remainder) {
    extra = kHalf;
  } else if (remainder != 0) {
    extra = 1;
  }
  return RoundPackToExtended(negative, exponent, quotient, extra);
}

ExtParts PortableSqrt(const ExtParts& a) {
  if (a.kind == ExtKind::kNaN) return PropagatedNaN(a, a);
  if (a.kind == ExtKind::kZero) return a;  // sqrt(-0) is -0
  if (a.negative) return kExtendedIndefinite;
  if (a.kind == ExtKind::kInfinite) return a;
  // a = radicand x 2^(2 k) with the radicand's top bit at 127 or 126, so that
  // its integer root has 64 bits: the radicand is the significand moved up
  // by 64 when the exponent is odd, by 63 when it is even.
  const bool odd = (a.exponent & 1) != 0;
  const uint128 radicand = uint128{a.significand} << (odd ? 64 : 63);
  const int32_t half_exponent = (a.exponent - (odd ? 127 : 126)) / 2;
  const uint64_t root = IntegerSquareRoot128(radicand);
  // The remainder radicand - root^2 is at most 2 root. The true root lies
  // above root + 1/2 when remainder > root; it never lies on it, since
  // root^2 + root + 1/4 is not an integer. The bits past the halfway one
  // only need to be non-zero.
  const uint128 remainder = radicand - uint128{root} * root;
  uint64_t extra = 0;
  if (remainder > root) {
    extra = kHalf | 1;
  } else if (remainder != 0) {
    extra = 1;
  }
  return RoundPackToExtended(false, half_exponent + 63, root, extra);
}

}  // namespace field
