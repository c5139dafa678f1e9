#pragma once
// The six-byte real in which every potential, distance, sum and score is
// stored, as a value: what does not depend on the working precision (its
// bytes, integers, the overflow). real6.h has the conversions between it and
// the working precision.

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

}  // namespace field
