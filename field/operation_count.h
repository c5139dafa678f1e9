#pragma once
// How many working-precision operations and six-byte roundings a build's
// sums make, and how often the fast path gave the result: counted by the
// sums over Counted arithmetic (arithmetic.h), which only the benchmarks
// instantiate.

#include <cstdint>

namespace field {

// The results of one kind the fast path gave, and those it left to the exact path.
struct FastAndExact {
  uint64_t fast = 0, exact = 0;
};

struct OperationCounts {
  uint64_t additions = 0;  // additions and subtractions
  uint64_t multiplications = 0;
  uint64_t divisions = 0;
  uint64_t square_roots = 0;
  uint64_t comparisons = 0;
  uint64_t roundings = 0;  // ToReal6
  FastAndExact terms;      // potential and slope terms
  FastAndExact distances;
  FastAndExact gaps;    // seed gaps
  FastAndExact scores;  // trace scores, compared and kept
};

// The counts so far; a benchmark resets them with `= {}`.
OperationCounts& CountedOperations();

}  // namespace field
