/*
 * Converts 80-bit extended values between their ten x87 bytes and ExtParts and, when
 * EQUIPOT_SOFT_FLOAT is set, does arithmetic on the parts through MPFR. An operation sets the
 * thread's exponent range, wraps its operands in MpfrValue, makes one MPFR call rounding to
 * nearest even, and lets Finish settle tiny results before they become parts again. Comparisons
 * and conversions from int64_t and float work on the parts without MPFR. The shared rule is that a
 * finite significand has bit 63 set and the value is significand x 2^(exponent - 63), subnormals
 * included.
 */
#include "field/working_precision.h"

#include <bit>
#include <cmath>

#if EQUIPOT_SOFT_FLOAT
#include <mpfr.h>
#endif

namespace field {

namespace {

constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr int kMaxBiased = 0x7FFF;

// The x87 reads unnormals and pseudo-infinities as invalid operands, hence NaN.
ExtParts PartsFromBits(const X87Bits& bits) {
  uint64_t mant = 0;
  for (int i = 7; i >= 0; --i) mant = (mant << 8) | bits[i];
  // The bytes are little-endian: 0..7 hold the significand, 8..9 the sign and the biased exponent.
  const int sign_exp = bits[8] | (bits[9] << 8);
  ExtParts p;
  p.negative = (sign_exp & 0x8000) != 0;
  const int biased = sign_exp & kMaxBiased;
  if (biased == kMaxBiased) {
    // Only the bare integer bit means infinity. Any other significand here becomes a NaN whose
    // payload is dropped, though its sign is kept.
    p.kind = mant == kIntegerBit ? ExtKind::kInfinite : ExtKind::kNaN;
  } else if (biased == 0) {
    if (mant != 0) {
      // Subnormal (or pseudo-denormal): the exponent of biased 1, no hidden bit.
      const int shift = std::countl_zero(mant);
      p.kind = ExtKind::kFinite;
      p.significand = mant << shift;
      // Shifting the leading bit up to bit 63 lowers the exponent by as much. For mant = 1 the
      // shift is 63, giving 2^63 and -16382 - 63 = -16445.
      p.exponent = kExtendedMinNormalExponent - shift;
    }
  } else if ((mant & kIntegerBit) == 0) {
    p.kind = ExtKind::kNaN;
  } else {
    p.kind = ExtKind::kFinite;
    p.significand = mant;
    p.exponent = biased - kExtendedBias;
  }
  return p;
}

// Inverse of PartsFromBits by value, not by byte: a pseudo-denormal comes back with biased
// exponent 1, and every NaN comes back as the same quiet one, with its sign.
X87Bits BitsFromParts(const ExtParts& p) {
  uint64_t mant = 0;
  int biased = 0;
  switch (p.kind) {
    case ExtKind::kZero:
      break;
    case ExtKind::kInfinite:
      mant = kIntegerBit;
      biased = kMaxBiased;
      break;
    case ExtKind::kNaN:
      mant = kIntegerBit | (kIntegerBit >> 1);  // the quiet NaN the x87 makes
      biased = kMaxBiased;
      break;
    case ExtKind::kFinite:
      if (p.exponent >= kExtendedMinNormalExponent) {
        mant = p.significand;
        biased = p.exponent + kExtendedBias;
      } else {
        const int shift = kExtendedMinNormalExponent - p.exponent;
        // Biased stays 0 for a subnormal. Bits shifted out are lost without rounding, so the parts
        // must already lie on the subnormal grid. The test is needed because shifting a 64-bit
        // value by 64 or more is undefined.
        mant = shift < 64 ? p.significand >> shift : 0;
      }
      break;
  }
  X87Bits bits{};
  for (int i = 0; i < 8; ++i) bits[i] = static_cast<uint8_t>(mant >> (8 * i));
  const int sign_exp = biased | (p.negative ? 0x8000 : 0);
  bits[8] = static_cast<uint8_t>(sign_exp);
  bits[9] = static_cast<uint8_t>(sign_exp >> 8);
  return bits;
}

}  // namespace

#if EQUIPOT_SOFT_FLOAT

static_assert(GMP_NUMB_BITS == 64, "one 64-bit limb holds the significand");

namespace {

constexpr mpfr_prec_t kPrecision = 64;
// MPFR's significands lie in [1/2, 1): its exponents are ours plus one. The
// smallest subnormal, 2^-16445, is the least value of that range.
constexpr mpfr_exp_t kMpfrEmax = kExtendedMaxExponent + 1;
constexpr mpfr_exp_t kMpfrEmin = kExtendedMinNormalExponent - kPrecision + 2;

// The exponent range is MPFR's per-thread state: set once per thread.
void EnsureExtendedRange() {
  // The flag is not checked against MPFR again, so other code on this thread must not change the
  // range afterwards.
  thread_local bool set = false;
  if (!set) {
    mpfr_set_emin(kMpfrEmin);
    mpfr_set_emax(kMpfrEmax);
    set = true;
  }
}

// An MPFR number over a limb of our own: no allocation per operation.
struct MpfrValue {
  __mpfr_struct header;
  mp_limb_t limb;

  MpfrValue() : limb(0) { mpfr_custom_init_set(&header, MPFR_ZERO_KIND, 0, kPrecision, &limb); }
  // The limb takes the significand as it is: MPFR needs a regular number's top bit set, which
  // finite parts guarantee.
  explicit MpfrValue(const ExtParts& p) : limb(p.significand) {
    int kind = MPFR_ZERO_KIND;
    if (p.kind == ExtKind::kFinite) kind = MPFR_REGULAR_KIND;
    if (p.kind == ExtKind::kInfinite) kind = MPFR_INF_KIND;
    if (p.kind == ExtKind::kNaN) kind = MPFR_NAN_KIND;
    // A negative kind tells MPFR the number is negative, so -0 and -infinity keep their signs. The
    // exponent counts only for regular numbers.
    mpfr_custom_init_set(&header, p.negative ? -kind : kind, p.exponent + 1, kPrecision, &limb);
  }
  // The header points at this object's own limb, so a copied header would still point into the
  // source object.
  MpfrValue(const MpfrValue&) = delete;
  MpfrValue& operator=(const MpfrValue&) = delete;

  mpfr_ptr get() { return &header; }

  ExtParts Parts() const {
    ExtParts p;
    p.negative = mpfr_signbit(&header) != 0;
    if (mpfr_nan_p(&header)) {
      p.kind = ExtKind::kNaN;
    } else if (mpfr_inf_p(&header)) {
      p.kind = ExtKind::kInfinite;
    } else if (mpfr_zero_p(&header)) {
      p.kind = ExtKind::kZero;
    } else {
      p.kind = ExtKind::kFinite;
      p.exponent = static_cast<int32_t>(mpfr_get_exp(&header) - 1);
      // At 64 bits the whole significand is this one limb, which MPFR writes in place with its top
      // bit set.
      p.significand = limb;
    }
    return p;
  }
};

// One operation rounded to 64 bits, nearest even, then onto the subnormal
// grid where the result is that small: the x87's own rounding.
Extended Finish(MpfrValue& r, int ternary) {
  // Results of normal size need no second rounding; skipping the call saves time.
  const bool normal =
      mpfr_regular_p(r.get()) && mpfr_get_exp(r.get()) >= kMpfrEmin + kPrecision - 1;
  // The ternary value tells which way the first rounding went. Without it, a result that now looks
  // like a tie on the coarser subnormal grid could be rounded the wrong way.
  if (!normal) mpfr_subnormalize(r.get(), ternary, MPFR_RNDN);
  return Extended{r.Parts()};
}

using BinaryOp = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

Extended Binary(BinaryOp op, Extended a, Extended b) {
  // This must come before the MPFR call, which rounds, overflows and underflows by the range in
  // force.
  EnsureExtendedRange();
  MpfrValue x(a.parts), y(b.parts), r;
  return Finish(r, op(r.get(), x.get(), y.get(), MPFR_RNDN));
}

// Comparing exponents before significands is valid only because finite significands are
// normalised. Callers must rule out NaN first.
int MagnitudeOrder(const ExtParts& a, const ExtParts& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;  // zero < finite < infinite
  if (a.kind != ExtKind::kFinite) return 0;
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  if (a.significand != b.significand) return a.significand < b.significand ? -1 : 1;
  return 0;
}

}  // namespace

Extended ExtAdd(Extended a, Extended b) { return Binary(mpfr_add, a, b); }
Extended ExtSub(Extended a, Extended b) { return Binary(mpfr_sub, a, b); }
Extended ExtMul(Extended a, Extended b) { return Binary(mpfr_mul, a, b); }
Extended ExtDiv(Extended a, Extended b) { return Binary(mpfr_div, a, b); }

Extended ExtSqrt(Extended a) {
  EnsureExtendedRange();
  MpfrValue x(a.parts), r;
  return Finish(r, mpfr_sqrt(r.get(), x.get(), MPFR_RNDN));
}

X87Bits ToX87Bits(Extended a) { return BitsFromParts(a.parts); }
Extended FromX87Bits(const X87Bits& bits) { return Extended{PartsFromBits(bits)}; }

bool ExtLess(Extended a, Extended b) {
  const ExtParts& x = a.parts;
  const ExtParts& y = b.parts;
  if (x.kind == ExtKind::kNaN || y.kind == ExtKind::kNaN) return false;
  if (x.kind == ExtKind::kZero && y.kind == ExtKind::kZero) return false;
  // Zero counts as non-negative whatever its sign bit, so -0 is below 1 and not below +0.
  const bool x_neg = x.negative && x.kind != ExtKind::kZero;
  const bool y_neg = y.negative && y.kind != ExtKind::kZero;
  if (x_neg != y_neg) return x_neg;
  const int order = MagnitudeOrder(x, y);
  // Between negatives the larger magnitude is the lesser value: for -3 and -2 the exponents are
  // both 1, the significand of -3 is larger, order is 1 and the answer is true.
  return x_neg ? order > 0 : order < 0;
}

bool ExtEqual(Extended a, Extended b) {
  const ExtParts& x = a.parts;
  const ExtParts& y = b.parts;
  if (x.kind == ExtKind::kNaN || y.kind == ExtKind::kNaN) return false;
  // Zeros of opposite sign are equal, which the sign comparison below would deny.
  if (x.kind == ExtKind::kZero && y.kind == ExtKind::kZero) return true;
  return x.negative == y.negative && MagnitudeOrder(x, y) == 0;
}

Extended ExtFromInt(int64_t n) {
  ExtParts p;
  // Zero has no leading bit: countl_zero would give 64, an undefined shift.
  if (n == 0) return Extended{p};
  // Negating as unsigned keeps INT64_MIN defined, with magnitude 2^63. For n = -6 the magnitude is
  // 6, the shift 61 and the exponent 2, as 6 = 1.5 x 2^2.
  const uint64_t magnitude = n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : n;
  const int shift = std::countl_zero(magnitude);
  p.kind = ExtKind::kFinite;
  p.negative = n < 0;
  p.significand = magnitude << shift;
  p.exponent = 63 - shift;
  return Extended{p};
}

Extended ExtFromSingle(float f) {
  const uint32_t bits = std::bit_cast<uint32_t>(f);
  const int biased = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & 0x7FFFFF;
  ExtParts p;
  p.negative = (bits >> 31) != 0;
  if (biased == 0xFF) {
    p.kind = fraction == 0 ? ExtKind::kInfinite : ExtKind::kNaN;
  } else if (biased == 0) {
    if (fraction != 0) {
      // fraction x 2^-149, normalised
      const uint64_t wide = fraction;
      const int shift = std::countl_zero(wide);
      p.kind = ExtKind::kFinite;
      p.significand = wide << shift;
      // For fraction 1 the shift is 63 and the exponent -149.
      p.exponent = -149 + 63 - shift;
    }
  } else {
    p.kind = ExtKind::kFinite;
    // The restored hidden bit moves from bit 23 to bit 63, so 1.0f becomes 2^63 with exponent 0.
    // No bits are lost.
    p.significand = static_cast<uint64_t>(0x800000 | fraction) << 40;
    p.exponent = biased - 127;
  }
  return Extended{p};
}

double ExtToDouble(Extended a) {
  const ExtParts& p = a.parts;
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
      // The cast rounds 64 bits to a double's 53, and ldexp may round again among double's
      // subnormals or overflow to infinity.
      magnitude = std::ldexp(static_cast<double>(p.significand), p.exponent - 63);
      break;
  }
  return p.negative ? -magnitude : magnitude;
}

#else

// Both functions go through the ten-byte form, so they follow the rules of PartsFromBits and
// BitsFromParts for every kind.
ExtParts DecomposeSpecial(Extended a) { return PartsFromBits(ToX87Bits(a)); }
Extended ComposeSpecial(ExtParts parts) { return FromX87Bits(BitsFromParts(parts)); }
double ExtToDouble(Extended a) { return static_cast<double>(a.value); }

#endif

}  // namespace field
