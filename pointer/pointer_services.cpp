#include "pointer/pointer_services.h"

namespace pointer {

namespace {

void CallDriver(uint16_t function) {
  Registers& regs = PointerServiceRegisters();
  regs.ax = function;
  Int33(regs);
}

// Functions 5 and 6 answer alike: the status comes back through the byte
// that carried the button number in.
void ButtonInfo(uint16_t function, uint8_t& button, uint16_t& count, int16_t& x, int16_t& y) {
  Registers& regs = PointerServiceRegisters();
  regs.bx = button;
  CallDriver(function);
  button = static_cast<uint8_t>(regs.ax & 0xFF);
  count = regs.bx;
  x = static_cast<int16_t>(regs.cx);
  y = static_cast<int16_t>(regs.dx);
}

}  // namespace

Registers& PointerServiceRegisters() {
  static Registers regs;
  return regs;
}

void PointerReset(bool& present, uint8_t& buttons) {
  CallDriver(0);
  const Registers& regs = PointerServiceRegisters();
  present = (regs.ax & 0x01) != 0;
  buttons = static_cast<uint8_t>(regs.bx & 0xFF);
}

void PointerShow() { CallDriver(1); }

void PointerHide() { CallDriver(2); }

void PointerPressInfo(uint8_t& button, uint16_t& count, int16_t& x, int16_t& y) {
  ButtonInfo(5, button, count, x, y);
}

void PointerReleaseInfo(uint8_t& button, uint16_t& count, int16_t& x, int16_t& y) {
  ButtonInfo(6, button, count, x, y);
}

void PointerWaitRelease() {
  // Only the status counts, so which button is asked about does not matter.
  uint8_t button = 0;
  uint16_t count = 0;
  int16_t x = 0, y = 0;
  do {
    button = 0;
    PointerReleaseInfo(button, count, x, y);
  } while (button != 0);
}

}  // namespace pointer
