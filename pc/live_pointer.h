#pragma once
// The real pointer as the program sees it. A window or a page queues the
// pointer's events as they come; the driver takes them only when the program
// polls the buttons, and by one action per poll: the pointer's latest
// position, or one button going down or up. So no click is over before the
// program looks, and a recorded session replays to the same screens.

#include <cstdint>
#include <deque>

#include "pc/mouse_driver.h"

namespace pc {

class SessionRecorder;

struct PointerEvent {
  enum class Kind : uint8_t { kMove, kDown, kUp };
  Kind kind = Kind::kMove;
  int x = 0, y = 0;               // screen pixels, maybe outside the driver's range
  Button button = Button::kLeft;  // kDown, kUp
};

// Takes one action from the front of the queue into the driver and writes it
// to the recorder when there is one; false when the queue held no action.
// A button event away from the pointer moves it first and stays queued.
bool TakeOneAction(std::deque<PointerEvent>& queue, MouseDriver& driver, SessionRecorder* recorder);

}  // namespace pc
