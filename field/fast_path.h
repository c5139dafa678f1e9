#pragma once
// The switch of the sums' fast path: each term, distance and seed gap worked
// out in IEEE doubles and taken only where a proven error bound shows that the
// exact path would store the same six-byte real (ToReal6Within), else worked
// out exactly. The exact path is the reference: tests turn the fast path off
// to hold the two to each other. It does not depend on the working precision:
// the sums that ask it compile once for every precision.

#include <cfloat>

#include "field/linked_precision.h"

namespace field {

// Doubles round once per operation only where the compiler evaluates them in
// their own format (x86-64 with SSE, aarch64, WebAssembly; not the x87's
// registers).
constexpr bool kDoublesRoundOnce = FLT_EVAL_METHOD == 0;

// Each field library's own (potential.cpp): on from the start, except over
// MPFR, the independent reference, which always works exactly and never
// turns it on.
struct FastPathSwitch {
  bool enabled;
};
extern FastPathSwitch g_fast_path;

// What the sums ask; SetFastPath (linked_precision.h) sets it.
inline bool FastPathOn() { return kDoublesRoundOnce && g_fast_path.enabled; }

}  // namespace field
