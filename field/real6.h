#pragma once
// The six-byte real in which every potential, distance, sum and score is
// stored, and the conversions between it and the working precision.

#include <array>
#include <cstdint>
#include <stdexcept>

#include "field/working_precision.h"

namespace field {

// Held as the working-precision value it stands for, which only ToReal6,
// IntToReal6 and Real6FromBytes make: zero, or a 40-bit significand with an
// exponent from -128 to 126. Reading it back is then free.
class Real6 {
 public:
  Real6() : value_(ExtFromInt(0)) {}
  friend Extended FromReal6(Real6 v);
  friend Real6 ToReal6(Extended x);
  friend Real6 IntToReal6(int32_t n);
  friend bool operator==(Real6 a, Real6 b);
  friend Real6 Real6FromBytes(const std::array<uint8_t, 6>& bytes);

 private:
  explicit Real6(Extended value) : value_(value) {}
  Extended value_;
};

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

// Upper 40 bits of the significand, half away from zero decided by the first
// dropped bit alone; zero below 2^-128; throws FloatingPointOverflow at 2^127.
Real6 ToReal6(Extended x);
// Exact.
inline Extended FromReal6(Real6 v) { return v.value_; }
// Exact for every 32-bit integer.
Real6 IntToReal6(int32_t n);

}  // namespace field
