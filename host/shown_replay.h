#pragma once
// --replay FILE --show: a script played in the window at a human pace.

#include "host/scripted_mouse.h"
#include "host/window.h"

namespace host {

class ShownReplay : public ScriptedMouse {
 public:
  ShownReplay(ReplayScript script, Window& window, int pace_ms)
      : ScriptedMouse(std::move(script)), window_(window), pace_ms_(pace_ms) {}

 protected:
  void BeforeFunction(pointer::MouseFunction function) override;

 private:
  Window& window_;
  int pace_ms_;
};

}  // namespace host
