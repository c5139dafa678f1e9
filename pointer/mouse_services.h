#pragma once
// Set A: every operation first detects the driver and does nothing without
// one; the set remembers whether it has shown the pointer.

#include <cstdint>

#include "pointer/int33.h"

namespace pointer {

bool MouseDriverPresent();
void MouseGetPosition(int16_t& x, int16_t& y);
void MouseSetPosition(int16_t x, int16_t y);
void MouseSetWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void MouseShowCursor();
void MouseHideCursor();

// Set A's own state: its register block and whether it has shown the pointer.
struct MouseServicesState {
  Registers regs;
  bool cursor_shown = false;
  bool operator==(const MouseServicesState&) const = default;
};

// Both sets' state; one assignment puts it back to program start.
struct PointerState {
  MouseServicesState set_a;
  Registers set_b;  // set B's register block
  bool operator==(const PointerState&) const = default;
};
PointerState& State();
inline void ResetPointerServices() { State() = PointerState{}; }

MouseServicesState& MouseServices();

}  // namespace pointer
