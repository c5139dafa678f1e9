#pragma once
// The mouse of a headless run: a driver that plays a replay script. Each
// button poll (functions 5 and 6) first takes the next action and then
// answers, so every scripted press is seen once, where the script put it,
// however fast the machine. A poll that finds the script used up ends the
// run with exit code 0.

#include <cstddef>
#include <utility>

#include "host/mouse_driver.h"
#include "host/replay_script.h"

namespace host {

class ScriptedMouse : public MouseDriver {
 public:
  explicit ScriptedMouse(ReplayScript script) : script_(std::move(script)) {}

  // How many actions have been taken so far.
  size_t actions_taken() const { return next_; }

 protected:
  void BeforeFunction(pointer::MouseFunction function) override;

 private:
  void Take(const ReplayAction& action);

  ReplayScript script_;
  size_t next_ = 0;
};

}  // namespace host
