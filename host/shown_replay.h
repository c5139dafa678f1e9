#pragma once
// --replay FILE --show: a script played in the window at a human pace. When
// it is used up, its last screen stays until the window is closed, and the
// title says that the lesson has ended.

#include <chrono>
#include <string_view>

#include "host/scripted_mouse.h"
#include "host/window.h"

namespace host {

inline constexpr std::string_view kLessonEndedTitle = "equipot: the lesson has ended";

class ShownReplay : public ScriptedMouse {
 public:
  ShownReplay(ReplayScript script, Window& window, int pace_ms)
      : ScriptedMouse(std::move(script)), window_(window), pace_ms_(pace_ms) {}

 protected:
  void BeforeFunction(pointer::MouseFunction function) override;
  [[noreturn]] void OnScriptEnd() override;
  // The clock the pauses are kept by.
  virtual std::chrono::steady_clock::time_point Now() const {
    return std::chrono::steady_clock::now();
  }

 private:
  Window& window_;
  int pace_ms_;
};

}  // namespace host
