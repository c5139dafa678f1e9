#pragma once
// The mouse driver interface of the PC: a register block handed to software
// interrupt 33h, and the interrupt vector that says whether a driver is there.

#include <cstdint>

namespace pointer {

// Ten 16-bit words, in this order. A call loads the first nine, raises the
// interrupt and writes all ten back.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;
};

// What sits behind interrupt vector 33h.
class InterruptHandler {
 public:
  virtual ~InterruptHandler() = default;
  virtual void Interrupt(Registers& regs) = 0;
};

// Installs the handler behind vector 33h (not owned); nullptr: vector zero.
void SetMouseVector(InterruptHandler* handler);
// Whether vector 33h is non-zero.
bool MouseVectorPresent();
// Raises interrupt 33h with the block. With a zero vector nothing happens.
void Int33(Registers& regs);

}  // namespace pointer
