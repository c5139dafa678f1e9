#pragma once
// The field sums over the charge table, evaluated in the working precision
// and stored as six-byte reals after each term, as the comments beside each
// formula say: potential_real6.h's sums, and beside them what is held in the
// working precision.

#include "field/potential_real6.h"
#include "field/real6.h"
#include "field/working_precision.h"

namespace field {

// The extended value nearest 0.95: CoulombFactor x SlopeFactor is exactly 95.
extern const Extended SlopeFactor;

// ||T| - |P||, left in the working precision.
Extended TraceScore(Real6 target, Real6 potential);

}  // namespace field
