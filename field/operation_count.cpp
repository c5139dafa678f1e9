/*
 * Keeps one tally for the whole program, handed out by reference.
 */
#include "field/operation_count.h"

namespace field {

OperationCounts& CountedOperations() {
  static OperationCounts counts;
  return counts;
}

}  // namespace field
