#include "pointer/mouse_services.h"

namespace pointer {

namespace {

constexpr uint16_t kDetectionMark = 0xFFFF;

// Every operation past detection: one driver function on set A's block.
void CallDriver(MouseFunction function) {
  Registers& regs = MouseServices().regs;
  regs.ax = FunctionNumber(function);
  Int33(regs);
}

}  // namespace

MouseServicesState& MouseServices() { return State().set_a; }

bool MouseDriverPresent() {
  if (!MouseVectorPresent()) return false;
  // A driver replaces BX with the button status, whose upper bits are clear;
  // a vector that leads to a bare return leaves the mark standing.
  Registers& regs = MouseServices().regs;
  regs.ax = FunctionNumber(MouseFunction::kGetPosition);
  regs.bx = kDetectionMark;
  Int33(regs);
  return regs.bx != kDetectionMark;
}

void MouseGetPosition(int16_t& x, int16_t& y) {
  if (!MouseDriverPresent()) {
    x = -1;
    y = -1;
    return;
  }
  CallDriver(MouseFunction::kGetPosition);
  const Registers& regs = MouseServices().regs;
  x = static_cast<int16_t>(regs.cx);
  y = static_cast<int16_t>(regs.dx);
}

void MouseSetPosition(int16_t x, int16_t y) {
  if (!MouseDriverPresent()) return;
  Registers& regs = MouseServices().regs;
  regs.cx = static_cast<uint16_t>(x);
  regs.dx = static_cast<uint16_t>(y);
  CallDriver(MouseFunction::kSetPosition);
}

void MouseSetWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!MouseDriverPresent()) return;
  Registers& regs = MouseServices().regs;
  regs.cx = static_cast<uint16_t>(x1);
  regs.dx = static_cast<uint16_t>(x2);
  CallDriver(MouseFunction::kHorizontalRange);
  regs.cx = static_cast<uint16_t>(y1);
  regs.dx = static_cast<uint16_t>(y2);
  CallDriver(MouseFunction::kVerticalRange);
}

void MouseShowCursor() {
  if (!MouseDriverPresent()) return;
  MouseServicesState& set = MouseServices();
  if (set.cursor_shown) return;
  CallDriver(MouseFunction::kShowPointer);
  set.cursor_shown = true;
}

void MouseHideCursor() {
  if (!MouseDriverPresent()) return;
  MouseServicesState& set = MouseServices();
  if (!set.cursor_shown) return;
  CallDriver(MouseFunction::kHidePointer);
  set.cursor_shown = false;
}

}  // namespace pointer
