#include "pointer/pointer_services.h"

#include "pointer/pointer_state.h"

namespace pointer {

namespace {

void CallDriver(MouseFunction function) {
  Registers& regs = PointerServiceRegisters();
  regs.ax = FunctionNumber(function);
  Int33(regs);
}

// Functions 5 and 6 answer alike: the status comes back through the byte
// that carried the button number in.
void ButtonInfo(MouseFunction function, uint8_t& button, uint16_t& count, int16_t& x, int16_t& y) {
  Registers& regs = PointerServiceRegisters();
  regs.bx = button;
  CallDriver(function);
  button = static_cast<uint8_t>(regs.ax & 0xFF);
  count = regs.bx;
  x = static_cast<int16_t>(regs.cx);
  y = static_cast<int16_t>(regs.dx);
}

}  // namespace

Registers& PointerServiceRegisters() { return State().set_b; }

void PointerReset(bool& present, uint8_t& buttons) {
  CallDriver(MouseFunction::kReset);
  const Registers& regs = PointerServiceRegisters();
  present = (regs.ax & 0x01) != 0;
  buttons = static_cast<uint8_t>(regs.bx & 0xFF);
}

void PointerShow() { CallDriver(MouseFunction::kShowPointer); }

void PointerHide() { CallDriver(MouseFunction::kHidePointer); }

void PointerPressInfo(uint8_t& button, uint16_t& count, int16_t& x, int16_t& y) {
  ButtonInfo(MouseFunction::kPressInfo, button, count, x, y);
}

void PointerReleaseInfo(uint8_t& button, uint16_t& count, int16_t& x, int16_t& y) {
  ButtonInfo(MouseFunction::kReleaseInfo, button, count, x, y);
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
