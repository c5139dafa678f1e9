// Random sessions through the whole program, in process: every run must end
// with exit code 0, and the charge table and the traced points must keep
// their bounds at every driver call. Built with AddressSanitizer and
// UndefinedBehaviorSanitizer (-DEQUIPOT_SANITIZE=ON) this is the monkey test.
//
//   MONKEY_SESSIONS=N  sessions per shape (default 12)
//   MONKEY_SEED=S      first seed (default 1)
//   MONKEY_ACTIONS=A   actions per session (default 300)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>

#include "app/program.h"
#include "field/charge_table.h"
#include "field/field_state.h"
#include "gfx/graphics.h"
#include "gfx/null_display.h"
#include "os/process.h"
#include "pc/png_file.h"
#include "pc/replay_script.h"
#include "pc/session_mouse.h"
#include "pointer/int33.h"
#include "tests/monkey/session_generator.h"

#ifndef EQUIPOT_RESOURCE_BUILD_DIR
#define EQUIPOT_RESOURCE_BUILD_DIR "resources"
#endif

namespace {

long EnvOr(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The scripted mouse, checking the program's bounds at every call it gets.
class CheckingMouse : public pc::ScriptedMouse {
 public:
  using ScriptedMouse::ScriptedMouse;
  int violations = 0;
  int most_charges_built = 0;  // the most charges a build of the session started with

 protected:
  void BeforeFunction(pointer::MouseFunction function) override {
    most_charges_built = std::max(most_charges_built, field::State().LastBuildSlot - 1);
    if (field::State().NextSlot < 1 || field::State().NextSlot > 20) ++violations;
    if (field::State().NextDrawn < 1 || field::State().NextDrawn > field::kDrawnCapacity + 1)
      ++violations;
    const pc::DriverState& s = state();
    if (s.x < s.min_x || s.x > s.max_x || s.y < s.min_y || s.y > s.max_y) ++violations;
    ScriptedMouse::BeforeFunction(function);
  }
};

struct Outcome {
  int exit_code = -1;
  int violations = 0;
  size_t actions = 0;
  int most_charges_built = 0;
};

Outcome RunSession(const std::string& text) {
  auto parsed = pc::ParseReplayScript(text, "monkey");
  EXPECT_TRUE(parsed.script) << parsed.error;
  if (!parsed.script) return {};
  CheckingMouse mouse(std::move(*parsed.script), pc::WritePngShot);
  gfx::NullDisplay display;
  app::ResetProgramState();
  gfx::SetDisplay(&display);
  pointer::SetMouseVector(&mouse);
  Outcome o;
  try {
    app::RunProgram(EQUIPOT_RESOURCE_BUILD_DIR);
  } catch (const os::ProcessExit& e) {
    o.exit_code = e.code;
  }
  pointer::SetMouseVector(nullptr);
  gfx::SetDisplay(nullptr);
  o.violations = mouse.violations;
  o.actions = mouse.actions_taken();
  o.most_charges_built = mouse.most_charges_built;
  if (field::State().NextSlot < 1 || field::State().NextSlot > 20) ++o.violations;
  if (field::State().NextDrawn < 1 || field::State().NextDrawn > field::kDrawnCapacity + 1)
    ++o.violations;
  return o;
}

struct Shape {
  const char* name;
  monkey::SessionShape shape;
  bool whole_steps = false;  // GenerateBuildSession, of shape.actions clicks
};

TEST(Monkey, RandomSessionsEndCleanly) {
  const long sessions = EnvOr("MONKEY_SESSIONS", 12);
  const long first = EnvOr("MONKEY_SEED", 1);
  const int actions = static_cast<int>(EnvOr("MONKEY_ACTIONS", 300));
  const Shape shapes[] = {
      {"mixed", {actions, 3, 25}},
      // Mostly placements and OKs: long sessions that reach the charge limit.
      {"many charges", {actions, 1, 60}},
      {"builds", {actions / 3, 20, 30}},
      // Builds over many charges, never at the limit, both keypads typed on.
      {"long builds", {actions}, true},
  };
  size_t total_actions = 0;
  int ended_at_limit = 0, built_over_ten = 0;
  for (const Shape& shape : shapes) {
    size_t shape_actions = 0;
    int shape_at_limit = 0, shape_over_ten = 0;
    for (long seed = first; seed < first + sessions; ++seed) {
      const auto s = static_cast<uint64_t>(seed);
      const Outcome o =
          RunSession(shape.whole_steps ? monkey::GenerateBuildSession(s, shape.shape.actions)
                                       : monkey::GenerateSession(s, shape.shape));
      EXPECT_EQ(o.exit_code, 0) << shape.name << " seed " << seed;
      EXPECT_EQ(o.violations, 0) << shape.name << " seed " << seed;
      shape_actions += o.actions;
      shape_at_limit += field::State().NextSlot == 20;
      shape_over_ten += o.most_charges_built > 10;
    }
    std::cout << "monkey, " << shape.name << ": " << shape_actions << " actions, " << shape_at_limit
              << " of " << sessions << " sessions at the charge limit, " << shape_over_ten
              << " built over more than ten charges\n";
    total_actions += shape_actions;
    ended_at_limit += shape_at_limit;
    built_over_ten += shape_over_ten;
  }
  std::cout << "monkey: " << total_actions << " actions replayed in "
            << static_cast<long>(std::size(shapes)) * sessions << " sessions, " << ended_at_limit
            << " ended at the charge limit, " << built_over_ten
            << " built over more than ten charges\n";
  EXPECT_GT(ended_at_limit, 0);
  EXPECT_GT(built_over_ten, 0);
}

}  // namespace
