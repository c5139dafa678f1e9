#pragma once
// The six-byte real in which every potential, distance, sum and score is
// stored, and the conversions between it and the working precision.

#include <array>
#include <cstdint>
#include <stdexcept>

#include "field/working_precision.h"

namespace field {

// Byte 0 the biased exponent (bias 129, 0 for zero), bytes 1..5 the 39-bit
// fraction, lowest first, with the sign in the top bit of byte 5.
struct Real6 {
  std::array<uint8_t, 6> bytes{};
  friend bool operator==(const Real6&, const Real6&) = default;
};

constexpr int kReal6Bias = 129;

// A store that does not fit in six bytes ends the program.
class FloatingPointOverflow : public std::runtime_error {
 public:
  FloatingPointOverflow();
};

// Upper 40 bits of the significand, half away from zero decided by the first
// dropped bit alone; zero below 2^-128; throws FloatingPointOverflow at 2^127.
Real6 ToReal6(Extended x);
// Exact.
Extended FromReal6(Real6 v);
// Exact for every 32-bit integer.
Real6 IntToReal6(int32_t n);

}  // namespace field
