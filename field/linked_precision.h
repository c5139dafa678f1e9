#pragma once
// What code compiled once for every working precision asks of the field
// library it is linked with: the benchmarks and tools that run a build over
// each precision from one object include this and nothing that depends on
// the precision (working_precision.h and all that includes it). Defined in
// each field library (potential.cpp).

namespace field {

// WorkingPrecisionName of the library's precision.
const char* LinkedPrecisionName();

// The sums' fast path (fast_path.h). Off: every sum goes the exact way. On
// where the fast path is not available: nothing changes.
void SetFastPath(bool on);
// FastPathOn: whether the sums take it now.
bool FastPathIsOn();

}  // namespace field
