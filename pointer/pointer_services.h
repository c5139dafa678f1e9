#pragma once
// Set B: direct driver calls with no detection.

#include <cstdint>

#include "pointer/int33.h"

namespace pointer {

void PointerReset(bool& present, uint8_t& buttons);
void PointerShow();
void PointerHide();
// button: the button number in (0 left, 1 right, 2 middle), the status out.
void PointerPressInfo(uint8_t& button, uint16_t& count, int16_t& x, int16_t& y);
void PointerReleaseInfo(uint8_t& button, uint16_t& count, int16_t& x, int16_t& y);
void PointerWaitRelease();

Registers& PointerServiceRegisters();

}  // namespace pointer
