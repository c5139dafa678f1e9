#pragma once
// The mouse of a headless run: a driver that plays a replay script. Each
// button poll (functions 5 and 6) first takes the next action and then
// answers, so every scripted press is seen once, where the script put it,
// however fast the machine. A poll that finds the script used up ends the
// run with exit code 0.

#include <cstddef>
#include <string>
#include <utility>

#include "gfx/graphics.h"
#include "os/safe_file.h"
#include "pc/mouse_driver.h"
#include "pc/replay_script.h"

namespace pc {

// Writes the screen for a shot action. The desktop writes PNG files; the web
// page offers them to be saved.
using ShotWriter = os::WriteResult (*)(const std::string& path, const gfx::Framebuffer& screen);

class ScriptedMouse : public MouseDriver {
 public:
  ScriptedMouse(ReplayScript script, ShotWriter write_shot)
      : script_(std::move(script)), write_shot_(write_shot) {}

  // How many actions have been taken so far.
  size_t actions_taken() const { return next_; }
  // Whether every action has been taken: the next button poll ends the run.
  bool used_up() const { return next_ == script_.actions.size(); }
  // With a pace, how much longer than it the screen is held before the
  // next action, or before the end once the script is used up.
  int32_t hold_before_next_ms() const {
    return used_up() ? script_.final_hold_ms : script_.actions.hold_ms(next_);
  }

 protected:
  void BeforeFunction(pointer::MouseFunction function) override;
  // A poll found the script used up: the run ends with exit code 0.
  [[noreturn]] virtual void OnScriptEnd();

 private:
  void Take(const ReplayAction& action);

  ReplayScript script_;
  ShotWriter write_shot_;
  size_t next_ = 0;
};

}  // namespace pc
