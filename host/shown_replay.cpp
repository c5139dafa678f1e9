#include "host/shown_replay.h"

#include <chrono>

namespace host {

void ShownReplay::BeforeFunction(pointer::MouseFunction function) {
  window_.Service();
  if (pc::IsButtonPoll(function)) {
    // The pause before each action (and the waits written before it), with
    // the window kept alive.
    const auto until = Now() + std::chrono::milliseconds(int64_t{pace_ms_} + hold_before_next_ms());
    for (auto now = Now(); now < until; now = Now()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
      window_.WaitForEvent(static_cast<int>(left.count()));
      window_.Service();
    }
  }
  pc::ScriptedMouse::BeforeFunction(function);
}

void ShownReplay::OnScriptEnd() {
  window_.SetTitle(std::string(kLessonEndedTitle));
  // Only closing the window (or a signal) ends the run from here.
  for (;;) {
    window_.WaitForEvent(1000);
    window_.Service();
  }
}

}  // namespace host
