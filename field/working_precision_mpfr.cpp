// The working precision over GNU MPFR (EQUIPOT_WORKING_PRECISION=mpfr).
#include <mpfr.h>

#include "field/working_precision.h"

#ifndef EQUIPOT_WORKING_PRECISION_MPFR
#error "this file is the MPFR working precision only"
#endif

namespace field {

static_assert(GMP_NUMB_BITS == 64, "one 64-bit limb holds the significand");

namespace {

constexpr mpfr_prec_t kPrecision = 64;
// MPFR's significands lie in [1/2, 1): its exponents are ours plus one. The
// smallest subnormal, 2^-16445, is the least value of that range.
constexpr mpfr_exp_t kMpfrEmax = kExtendedMaxExponent + 1;
constexpr mpfr_exp_t kMpfrEmin = kExtendedMinNormalExponent - kPrecision + 2;

// The exponent range is MPFR's per-thread state: set once per thread.
void EnsureExtendedRange() {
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
  explicit MpfrValue(const ExtParts& p) : limb(p.significand) {
    int kind = MPFR_ZERO_KIND;
    if (p.kind == ExtKind::kFinite) kind = MPFR_REGULAR_KIND;
    if (p.kind == ExtKind::kInfinite) kind = MPFR_INF_KIND;
    mpfr_custom_init_set(&header, p.negative ? -kind : kind, p.exponent + 1, kPrecision, &limb);
  }
  MpfrValue(const MpfrValue&) = delete;
  MpfrValue& operator=(const MpfrValue&) = delete;

  mpfr_ptr get() { return &header; }

  // A NaN out of MPFR comes from an invalid operation: the x87's indefinite.
  ExtParts Parts() const {
    if (mpfr_nan_p(&header)) return kExtendedIndefinite;
    ExtParts p;
    p.negative = mpfr_signbit(&header) != 0;
    if (mpfr_inf_p(&header)) {
      p.kind = ExtKind::kInfinite;
    } else if (mpfr_zero_p(&header)) {
      p.kind = ExtKind::kZero;
    } else {
      p.kind = ExtKind::kFinite;
      p.exponent = static_cast<int32_t>(mpfr_get_exp(&header) - 1);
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
  if (!normal) mpfr_subnormalize(r.get(), ternary, MPFR_RNDN);
  return Extended{r.Parts()};
}

using BinaryOp = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// NaN operands are passed on as the x87 does, before MPFR sees them.
Extended Binary(BinaryOp op, Extended a, Extended b) {
  if (a.parts.kind == ExtKind::kNaN || b.parts.kind == ExtKind::kNaN) {
    return {PropagatedNaN(a.parts, b.parts)};
  }
  EnsureExtendedRange();
  MpfrValue x(a.parts), y(b.parts), r;
  return Finish(r, op(r.get(), x.get(), y.get(), MPFR_RNDN));
}

}  // namespace

Extended ExtAdd(Extended a, Extended b) { return Binary(mpfr_add, a, b); }
Extended ExtSub(Extended a, Extended b) { return Binary(mpfr_sub, a, b); }
Extended ExtMul(Extended a, Extended b) { return Binary(mpfr_mul, a, b); }
Extended ExtDiv(Extended a, Extended b) { return Binary(mpfr_div, a, b); }

Extended ExtSqrt(Extended a) {
  if (a.parts.kind == ExtKind::kNaN) return a;
  EnsureExtendedRange();
  MpfrValue x(a.parts), r;
  return Finish(r, mpfr_sqrt(r.get(), x.get(), MPFR_RNDN));
}

}  // namespace field
