#pragma once
// Test helpers for the 80-bit format: encodings, operand generators that
// reach the format's corners, and (on x86) the x87 itself as the reference.

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "field/extended_parts.h"

namespace x87_reference {

using field::X87Bits;

constexpr uint64_t kOne = uint64_t{1} << 63;
constexpr uint16_t kBiasOne = 0x3FFF;

inline X87Bits Bits(uint16_t sign_exponent, uint64_t significand) {
  X87Bits b{};
  for (std::size_t i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(significand >> (8 * i));
  b[8] = static_cast<uint8_t>(sign_exponent);
  b[9] = static_cast<uint8_t>(sign_exponent >> 8);
  return b;
}

inline uint16_t SignExponent(const X87Bits& b) { return static_cast<uint16_t>(b[8] | (b[9] << 8)); }

inline uint64_t Significand(const X87Bits& b) {
  uint64_t m = 0;
  for (std::size_t i = 8; i-- > 0;) m = (m << 8) | b[i];
  return m;
}

inline std::string Hex(const X87Bits& b) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", SignExponent(b),
                static_cast<unsigned long long>(Significand(b)));
  return text;
}

inline bool IsNaN(const X87Bits& b) {
  return (SignExponent(b) & 0x7FFF) == 0x7FFF && Significand(b) != kOne;
}

enum class Op { kAdd, kSub, kMul, kDiv, kSqrt };
constexpr Op kAllOps[] = {Op::kAdd, Op::kSub, Op::kMul, Op::kDiv, Op::kSqrt};

inline const char* OpName(Op op) {
  switch (op) {
    case Op::kAdd:
      return "add";
    case Op::kSub:
      return "sub";
    case Op::kMul:
      return "mul";
    case Op::kDiv:
      return "div";
    case Op::kSqrt:
      return "sqrt";
  }
  return "?";
}

// For test names and messages.
inline void PrintTo(Op op, std::ostream* out) { *out << OpName(op); }

// Random valid encodings (the x87 treats unnormals as invalid operands),
// weighted towards the corners: subnormals, the overflow end, operands close
// to each other (cancellation, ties of sums), few significant bits (exact
// results and exact ties of products), zeros, infinities, NaNs.
class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : seed_(seed), rng_(seed) {}

  X87Bits Next(const X87Bits* other = nullptr) {
    const uint16_t sign = (rng_() & 1) ? 0x8000 : 0;
    switch (rng_() % 32) {
      case 0:
        return Bits(sign, 0);
      case 1:
        return Bits(sign | 0x7FFF, kOne);
      case 2:
        return Bits(sign | 0x7FFF, kOne | (kOne >> 1));  // a quiet NaN
      case 3:
      case 4:
        if (other)
          return Bits(static_cast<uint16_t>(SignExponent(*other) ^ sign), Significand(*other));
        break;
      case 5:
      case 6:
        if (other) return HalfwayFrom(*other, sign);
        break;
      default:
        break;
    }
    int biased = 0;
    switch (rng_() % 6) {
      case 0:  // anywhere
        biased = static_cast<int>(rng_() % 0x7FFF);
        break;
      case 1:  // ordinary sizes
        biased = kBiasOne - 80 + static_cast<int>(rng_() % 160);
        break;
      case 2:  // around the subnormals
        biased = static_cast<int>(rng_() % 140);
        break;
      case 3:  // around overflow
        biased = 0x7FFE - static_cast<int>(rng_() % 140);
        break;
      default:  // close to the other operand: cancellation and ties
        biased = other ? (SignExponent(*other) & 0x7FFF) - 70 + static_cast<int>(rng_() % 140)
                       : kBiasOne;
        break;
    }
    return Finite(sign, biased, RandomSignificand());
  }

  uint64_t Seed() const { return seed_; }

 private:
  X87Bits Finite(uint16_t sign, int biased, uint64_t m) {
    biased = std::clamp(biased, 0, 0x7FFE);
    if (biased == 0) {
      m >>= 1 + rng_() % 63;  // subnormal, integer bit clear
    } else {
      m |= kOne;
    }
    return Bits(static_cast<uint16_t>(sign | biased), m);
  }

  // 2^63 .. 2^66 times smaller than the other operand with one significant
  // bit: a sum of the two that lies exactly halfway, or just off it.
  X87Bits HalfwayFrom(const X87Bits& other, uint16_t sign) {
    const int biased = (SignExponent(other) & 0x7FFF) - 63 - static_cast<int>(rng_() % 4);
    uint64_t m = kOne;
    if (rng_() % 2) m |= rng_() % 2 ? 1 : kOne >> 1;
    return Finite(sign, biased, m);
  }

  uint64_t RandomSignificand() {
    switch (rng_() % 5) {
      case 0:  // few bits set: exact results and exact ties
        return (rng_() & 0xFFFF) << (rng_() % 48);
      case 1:  // a run of ones
        return ~uint64_t{0} << (rng_() % 64);
      case 2:
        return ~uint64_t{0} >> (rng_() % 64);
      default:
        return rng_();
    }
  }

  uint64_t seed_ = 0;
  std::mt19937_64 rng_;
};

// Zeros, the subnormal ends, infinities, NaNs, and a grid of exponents (the
// subnormal boundary, six-byte limits, 1, the overflow end) by significands
// (1, 1 + ulp, all ones, 1.5, 0.95, the six-byte halfway bit).
inline std::vector<X87Bits> EdgeOperands() {
  std::vector<X87Bits> edges;
  const uint16_t exponents[] = {1,      2,      63,     64,     0x3F7E, 0x3F7F, 0x3FBE, 0x3FBF,
                                0x3FFE, 0x3FFF, 0x4000, 0x4005, 0x407E, 0x407F, 0x7FFD, 0x7FFE};
  const uint64_t significands[] = {
      kOne, kOne | 1, ~uint64_t{0}, 0xC000000000000000, 0xF333333333333333, kOne | (kOne >> 40)};
  for (uint16_t sign : {uint16_t{0}, uint16_t{0x8000}}) {
    edges.push_back(Bits(sign, 0));                            // zero
    edges.push_back(Bits(sign, 1));                            // smallest subnormal
    edges.push_back(Bits(sign, 3));                            // an odd multiple of it
    edges.push_back(Bits(sign, ~uint64_t{0} >> 1));            // largest subnormal
    edges.push_back(Bits(sign | 0x7FFF, kOne));                // infinity
    edges.push_back(Bits(sign | 0x7FFF, 0xC000000000000000));  // a quiet NaN
    for (uint16_t e : exponents) {
      for (uint64_t m : significands) edges.push_back(Bits(sign | e, m));
    }
  }
  return edges;
}

// A count from the environment, or the default.
inline long CountFromEnvironment(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text ? std::atol(text) : fallback;
}

// The seed of a random sweep: EQUIPOT_SWEEP_SEED, or the test's own.
inline uint64_t SweepSeed(uint64_t fallback) {
  const char* text = std::getenv("EQUIPOT_SWEEP_SEED");
  return text ? std::strtoull(text, nullptr, 0) : fallback;
}

// Mismatches of a sweep: how many, and the first few in full.
struct Mismatches {
  long count = 0;
  std::string first;
  void Note(const std::string& what) {
    if (count++ < 8) first += what + "\n";
  }
};

// Equal encodings, or NaN both with the same sign (payloads are not kept).
inline bool SameResult(const X87Bits& a, const X87Bits& b) {
  if (IsNaN(a) || IsNaN(b)) return IsNaN(a) && IsNaN(b) && (a[9] & 0x80) == (b[9] & 0x80);
  return a == b;
}

// Compares one operation of two implementations (each: Op, X87Bits, X87Bits
// -> X87Bits) on one pair, noting a difference under the names given.
template <typename Apply, typename Reference>
void CompareOperation(Op op, const X87Bits& a, const X87Bits& b, Apply apply, Reference reference,
                      const char* reference_name, Mismatches& out) {
  const X87Bits got = apply(op, a, b);
  const X87Bits expected = reference(op, a, b);
  if (!SameResult(got, expected)) {
    out.Note(std::string(OpName(op)) + " " + Hex(a) + " " + Hex(b) + ": soft " + Hex(got) + " " +
             reference_name + " " + Hex(expected));
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define EQUIPOT_HAVE_X87_REFERENCE (LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384)
#else
#define EQUIPOT_HAVE_X87_REFERENCE 0
#endif

#if EQUIPOT_HAVE_X87_REFERENCE

inline long double Hardware(const X87Bits& b) {
  long double v = 0.0L;
  std::memcpy(&v, b.data(), b.size());
  return v;
}

inline X87Bits HardwareBits(long double v) {
  X87Bits b;
  std::memcpy(b.data(), &v, b.size());
  return b;
}

inline X87Bits HardwareApply(Op op, const X87Bits& a, const X87Bits& b) {
  volatile long double r = 0.0L;  // keeps the compiler from folding across cases
  const long double x = Hardware(a), y = Hardware(b);
  switch (op) {
    case Op::kAdd:
      r = x + y;
      break;
    case Op::kSub:
      r = x - y;
      break;
    case Op::kMul:
      r = x * y;
      break;
    case Op::kDiv:
      r = x / y;
      break;
    case Op::kSqrt:
      r = __builtin_sqrtl(x);
      break;
  }
  return HardwareBits(r);
}

// Compares one software operation (apply: X87Bits, X87Bits -> X87Bits) with
// the x87 on one pair.
template <typename Apply>
void CompareWithX87(Op op, const X87Bits& a, const X87Bits& b, Apply apply, Mismatches& out) {
  CompareOperation(op, a, b, apply, HardwareApply, "x87", out);
}

// Compares the three comparisons (less, greater, equal: X87Bits, X87Bits -> bool).
template <typename Less, typename Greater, typename Equal>
void CompareOrderWithX87(const X87Bits& a, const X87Bits& b, Less less, Greater greater,
                         Equal equal, Mismatches& out) {
  const long double x = Hardware(a), y = Hardware(b);
  if (less(a, b) != (x < y) || greater(a, b) != (x > y) || equal(a, b) != (x == y)) {
    out.Note("comparison " + Hex(a) + " " + Hex(b));
  }
}

#endif

}  // namespace x87_reference
