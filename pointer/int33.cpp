#include "pointer/int33.h"

namespace pointer {

namespace {

// The flags the program runs with (interrupts enabled, bit 1 always set):
// the block's own flags word is never loaded, only written back.
constexpr uint16_t kCallerFlags = 0x0202;

InterruptHandler* mouse_vector = nullptr;

}  // namespace

void SetMouseVector(InterruptHandler* handler) { mouse_vector = handler; }

bool MouseVectorPresent() { return mouse_vector != nullptr; }

void Int33(Registers& regs) {
  if (mouse_vector == nullptr) return;
  Registers cpu = regs;
  cpu.flags = kCallerFlags;
  mouse_vector->Interrupt(cpu);
  regs = cpu;
}

}  // namespace pointer
