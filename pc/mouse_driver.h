#pragma once
// The mouse driver behind interrupt 33h: functions 0 to 8 over one driver
// state. The host (window or script) feeds it moves and button changes; the
// pointer services call it through the interrupt.

#include <array>
#include <cstdint>

#include "pointer/int33.h"

namespace pc {

enum class Button : uint8_t { kLeft = 0, kRight = 1, kMiddle = 2 };
constexpr int kButtonCount = 3;

struct ButtonRecord {
  bool down = false;
  uint16_t press_count = 0;
  uint16_t release_count = 0;
  int16_t press_x = 0, press_y = 0;
  int16_t release_x = 0, release_y = 0;
};

struct DriverState {
  int16_t x = 320, y = 240;
  int16_t min_x = 0, max_x = 639;
  int16_t min_y = 0, max_y = 479;
  int visibility = -1;  // the pointer is on the screen exactly while this is 0
  std::array<ButtonRecord, kButtonCount> buttons;
};

// Functions 5 and 6, through which the program polls the buttons.
constexpr bool IsButtonPoll(pointer::MouseFunction f) {
  return f == pointer::MouseFunction::kPressInfo || f == pointer::MouseFunction::kReleaseInfo;
}

class MouseDriver : public pointer::InterruptHandler {
 public:
  void Interrupt(pointer::Registers& regs) override;

  // Fed by the host.
  void MoveTo(int x, int y);  // clamped to the current range
  void Press(Button b);
  void Release(Button b);

  const DriverState& state() const { return state_; }
  bool PointerVisible() const { return state_.visibility == 0; }
  uint8_t ButtonStatus() const;

 protected:
  // Called on entry to every driver function, before it answers; a host
  // driver pumps its events here (and may wait when nothing has changed).
  virtual void BeforeFunction(pointer::MouseFunction /*function*/) {}
  // Function 4 moved the pointer: a real driver warps the real pointer.
  virtual void OnPositionSet() {}
  // The visibility counter changed.
  virtual void OnVisibilityChanged() {}

  DriverState state_;

 private:
  void Reset();
  void ClampToRange();
};

}  // namespace pc
