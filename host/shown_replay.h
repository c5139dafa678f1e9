#pragma once
// --replay FILE --show: a script played in the window at a human pace. When
// it is used up, its last screen stays until the window is closed, and the
// title says that the lesson has ended.

#include <chrono>
#include <string_view>

#include "host/window.h"
#include "pc/png_file.h"
#include "pc/scripted_mouse.h"

namespace host {

inline constexpr std::string_view kLessonEndedTitle = "equipot: the lesson has ended";

class ShownReplay : public pc::ScriptedMouse {
 public:
  ShownReplay(pc::ReplayScript script, Window& window, int pace_ms)
      : pc::ScriptedMouse(std::move(script), pc::WritePngShot),
        window_(window),
        pace_ms_(pace_ms) {}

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
