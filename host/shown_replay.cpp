#include "host/shown_replay.h"

#include <SDL.h>

namespace host {

void ShownReplay::BeforeFunction(int function) {
  window_.Service();
  if (function == 5 || function == 6) {
    // The pause before each action, with the window kept alive.
    const uint32_t until = SDL_GetTicks() + static_cast<uint32_t>(pace_ms_);
    for (uint32_t now = SDL_GetTicks(); now < until; now = SDL_GetTicks()) {
      window_.WaitForEvent(static_cast<int>(until - now));
      window_.Service();
    }
  }
  ScriptedMouse::BeforeFunction(function);
}

}  // namespace host
