#pragma once
// How many working-precision operations and six-byte roundings the sums make,
// counted in a library built for the benchmarks (EQUIPOT_COUNT_OPERATIONS,
// which compiles potential.cpp a second time); in every other build the
// counting is nothing.

#include <cstdint>

#ifndef EQUIPOT_COUNT_OPERATIONS
#define EQUIPOT_COUNT_OPERATIONS 0
#endif

namespace field {

struct OperationCounts {
  uint64_t additions = 0;  // additions and subtractions
  uint64_t multiplications = 0;
  uint64_t divisions = 0;
  uint64_t square_roots = 0;
  uint64_t comparisons = 0;
  uint64_t roundings = 0;  // ToReal6
  // The fast path: the results it gave, and those it left to the exact path.
  uint64_t fast_terms = 0, exact_terms = 0;  // potential and slope terms
  uint64_t fast_distances = 0, exact_distances = 0;
  uint64_t fast_gaps = 0, exact_gaps = 0;      // seed gaps
  uint64_t fast_scores = 0, exact_scores = 0;  // trace scores, compared and kept
};

// The counts so far; a benchmark resets them with `= {}`.
OperationCounts& CountedOperations();

// A counting library holds the sums compiled to count beside the rest of the
// model compiled bare: what differs between the two is named apart, so that
// no inline function has two definitions in one program.
#if EQUIPOT_COUNT_OPERATIONS
inline namespace counted {
#else
inline namespace uncounted {
#endif

constexpr bool kCountOperations = EQUIPOT_COUNT_OPERATIONS != 0;

inline void Count(uint64_t OperationCounts::*kind, uint64_t n = 1) {
  if constexpr (kCountOperations) CountedOperations().*kind += n;
}

}  // namespace counted or uncounted

}  // namespace field
