#pragma once
// Set A: every operation first detects the driver and does nothing without
// one; the set remembers whether it has shown the pointer.

#include <cstdint>

#include "pointer/int33.h"
#include "pointer/pointer_state.h"

namespace pointer {

bool MouseDriverPresent();
void MouseGetPosition(int16_t& x, int16_t& y);
void MouseSetPosition(int16_t x, int16_t y);
void MouseSetWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void MouseShowCursor();
void MouseHideCursor();

MouseServicesState& MouseServices();

}  // namespace pointer
