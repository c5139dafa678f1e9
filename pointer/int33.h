#pragma once
// The mouse driver interface of the PC: a register block handed to software
// interrupt 33h, and the interrupt vector that says whether a driver is there.

#include <cstdint>

namespace pointer {

// Ten 16-bit words, in this order. A call loads the first nine, raises the
// interrupt and writes all ten back.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;
  bool operator==(const Registers&) const = default;
};

// The driver functions, by the number that goes in AX.
enum class MouseFunction : uint16_t {
  kReset = 0,            // reset and status: AX driver present, BX buttons
  kShowPointer = 1,      // counter up by one, never above 0
  kHidePointer = 2,      // counter down by one
  kGetPosition = 3,      // BX button status, CX x, DX y
  kSetPosition = 4,      // CX x, DX y
  kPressInfo = 5,        // BX button in; AL status, BX count, CX/DX last press
  kReleaseInfo = 6,      // BX button in; AL status, BX count, CX/DX last release
  kHorizontalRange = 7,  // CX least x, DX greatest x
  kVerticalRange = 8,    // CX least y, DX greatest y
};
constexpr uint16_t FunctionNumber(MouseFunction f) { return static_cast<uint16_t>(f); }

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
