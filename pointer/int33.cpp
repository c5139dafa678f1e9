#include "pointer/int33.h"

#include "pointer/pointer_state.h"

namespace pointer {

namespace {

// The flags the program runs with (interrupts enabled, bit 1 always set):
// the block's own flags word is never loaded, only written back.
constexpr uint16_t kCallerFlags = 0x0202;

}  // namespace

PointerState& State() {
  static PointerState state;
  return state;
}

void SetMouseVector(InterruptHandler* handler) { State().vector = handler; }

bool MouseVectorPresent() { return State().vector != nullptr; }

void Int33(Registers& regs) {
  InterruptHandler* const handler = State().vector;
  if (handler == nullptr) return;
  Registers cpu = regs;
  cpu.flags = kCallerFlags;
  handler->Interrupt(cpu);
  regs = cpu;
}

}  // namespace pointer
