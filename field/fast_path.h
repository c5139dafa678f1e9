#pragma once
// The switch of the sums' fast path: each term, distance and seed gap worked
// out in IEEE doubles and taken only where a proven error bound shows that the
// exact path would store the same six-byte real (ToReal6Within), else worked
// out exactly. The exact path is the reference: tests turn the fast path off
// to hold the two to each other.

#include <cfloat>

#include "field/linked_precision.h"
#include "field/working_precision.h"

namespace field {

// Doubles round once per operation only where the compiler evaluates them in
// their own format (x86-64 with SSE, aarch64, WebAssembly; not the x87's
// registers). MPFR, the independent reference, always works exactly.
constexpr bool kDoublesRoundOnce = FLT_EVAL_METHOD == 0;
constexpr bool kFastPathAvailable =
    kDoublesRoundOnce && kWorkingPrecision != WorkingPrecision::kMpfr;

struct FastPathSwitch {
  bool enabled = kFastPathAvailable;
};
inline FastPathSwitch g_fast_path;

// What the sums ask; SetFastPath (linked_precision.h) sets it.
inline bool FastPathOn() { return kFastPathAvailable && g_fast_path.enabled; }

}  // namespace field
