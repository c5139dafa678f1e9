#pragma once
// The pointer subsystem's one state: what interrupt vector 33h leads to and
// both service sets' own state. One assignment puts it back to program start.

#include "pointer/int33.h"

namespace pointer {

// Set A's own state: its register block and whether it has shown the pointer.
struct MouseServicesState {
  Registers regs;
  bool cursor_shown = false;
  bool operator==(const MouseServicesState&) const = default;
};

struct PointerState {
  InterruptHandler* vector = nullptr;  // the handler behind vector 33h (not owned); nullptr: zero
  MouseServicesState set_a;
  Registers set_b;  // set B's register block
  bool operator==(const PointerState&) const = default;
};
PointerState& State();
// The vector back to zero and both sets' state back to program start.
inline void ResetPointer() { State() = PointerState{}; }

}  // namespace pointer
