/*
 * Turns queued pointer events into at most one driver action a call, and gives the same action to
 * the recorder. Moves are folded together until a button event, which stays queued while the
 * pointer is elsewhere. Positions are clamped before they are compared, so one outside the range
 * cannot ask for the same move again and again.
 */
#include "pc/live_pointer.h"

#include <algorithm>

#include "pc/session_recorder.h"

namespace pc {

namespace {

void Clamp(const DriverState& s, int& x, int& y) {
  x = std::clamp(x, static_cast<int>(s.min_x), static_cast<int>(s.max_x));
  y = std::clamp(y, static_cast<int>(s.min_y), static_cast<int>(s.max_y));
}

}  // namespace

bool TakeOneAction(std::deque<PointerEvent>& queue, MouseDriver& driver,
                   SessionRecorder* recorder) {
  // A reference: after MoveTo, s.x and s.y are what the driver took.
  const DriverState& s = driver.state();
  bool moved = false;
  int to_x = s.x, to_y = s.y;
  while (!queue.empty()) {
    const PointerEvent e = queue.front();
    if (e.kind == PointerEvent::Kind::kMove) {
      queue.pop_front();
      to_x = e.x;
      to_y = e.y;
      Clamp(s, to_x, to_y);
      // Judged afresh at each move, so going away and back is no action.
      moved = to_x != s.x || to_y != s.y;
      continue;
    }
    if (moved) break;  // the move is this poll's action; the button waits
    int bx = e.x, by = e.y;
    Clamp(s, bx, by);
    if (bx != s.x || by != s.y) {
      to_x = bx;
      to_y = by;
      moved = true;
      break;
    }
    queue.pop_front();
    const bool down = e.kind == PointerEvent::Kind::kDown;
    if (s.buttons[static_cast<size_t>(e.button)].down == down) continue;  // nothing changes
    if (down) {
      driver.Press(e.button);
      if (recorder) recorder->Press(e.button);
    } else {
      driver.Release(e.button);
      if (recorder) recorder->Release(e.button);
    }
    return true;
  }
  if (!moved) return false;
  driver.MoveTo(to_x, to_y);
  if (recorder) recorder->Move(s.x, s.y);
  return true;
}

}  // namespace pc
