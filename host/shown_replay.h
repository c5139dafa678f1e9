#pragma once
// --replay FILE --show: a script played in the window at a human pace.

#include "host/scripted_mouse.h"
#include "host/sdl_window.h"

namespace host {

class ShownReplay : public ScriptedMouse {
 public:
  ShownReplay(ReplayScript script, SdlWindow& window, int pace_ms)
      : ScriptedMouse(std::move(script)), window_(window), pace_ms_(pace_ms) {}

 protected:
  void BeforeFunction(int function) override;

 private:
  SdlWindow& window_;
  int pace_ms_;
};

}  // namespace host
