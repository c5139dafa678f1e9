#pragma once
// The six-byte real in which every potential, distance, sum and score is
// stored, as a value: what does not depend on the working precision (its
// bytes, integers, the overflow, and the fast path's roundings of doubles).
// real6.h has the conversions between it and the working precision.

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace field {

namespace real6_detail {

// How a Real6 is held: as a double, which every Real6 value is exactly (40
// bits of significand, exponents from -128 to 126). The x87 loads and stores
// a double at no cost while its 80-bit loads and stores are slow; a software
// working precision takes a double apart in a few shifts; and the fast path
// of the sums reads it as it is.
using Storage = double;

// A double's bits and back (std::bit_cast is missing from emscripten's libc++).
inline uint64_t DoubleBits(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}
inline double DoubleFromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace real6_detail

// The value a Real6 stands for, which only the roundings of real6.h,
// IntToReal6 and Real6FromBytes make: zero, or a 40-bit significand with an
// exponent from -128 to 126. Zero is all zero bits, so a table of them in
// static storage costs nothing until it is used.
class Real6 {
 public:
  constexpr Real6() : value_{} {}
  friend double Real6AsDouble(Real6 v);
  friend Real6 Real6FromHeld(double held);

 private:
  explicit Real6(double value) : value_(value) {}
  real6_detail::Storage value_;
};

// Exact: the double a Real6 is held as.
inline double Real6AsDouble(Real6 v) { return v.value_; }
// Back from what Real6AsDouble gave, as a cache keeps it.
inline Real6 Real6FromHeld(double held) { return Real6(held); }

bool operator==(Real6 a, Real6 b);

// The six bytes, lowest first: byte 0 the biased exponent (bias 129; 0 for
// zero), bytes 1..5 the 39-bit fraction, its lowest bits first, with the
// sign in the top bit of byte 5.
using Real6Bytes = std::array<uint8_t, 6>;
constexpr int kReal6Bias = 129;
Real6Bytes ToBytes(Real6 v);
// Any exponent byte 0 reads as zero, whatever the other bytes hold.
Real6 Real6FromBytes(const Real6Bytes& bytes);

// A store that does not fit in six bytes ends the program.
class FloatingPointOverflow : public std::runtime_error {
 public:
  FloatingPointOverflow();
};

// Throws a copy of one overflow made at start-up: the copy cannot throw, so
// the throw needs no landing pad. Under WebAssembly's JavaScript exceptions
// every call made from one goes out through the host, and Asyncify would then
// instrument every sum that rounds.
[[noreturn, gnu::cold, gnu::noinline]] void ThrowFloatingPointOverflow();

// Exact for every 32-bit integer.
Real6 IntToReal6(int32_t n);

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
