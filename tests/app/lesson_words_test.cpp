// Lesson words in the running program: each word makes the pointer calls,
// the screen and the state of the same lesson clicked by hand, and does what
// it says (the charges typed, the potential built, the page turned).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/program.h"
#include "field/field_state.h"
#include "gfx/graphics.h"
#include "gfx/null_display.h"
#include "os/process.h"
#include "pc/png_file.h"
#include "pc/replay_script.h"
#include "pc/session_mouse.h"
#include "pointer/int33.h"
#include "tests/app/session.h"

namespace {

// Plays a lesson written as words and the same lesson written as clicks through the whole program,
// and requires both runs to agree. Play feeds the script to a recording mouse and copies out what
// the run left: the driver calls, the screen and the field. Program state, display and mouse
// vector are global, so each run resets or installs them first and takes the last two away at the
// end. A run ends by exception, either the program's own exit or UsedUp when the script has no
// more input.
struct UsedUp {};

// The scripted mouse of a headless run, with every driver call written down.
class RecordingMouse : public pc::ScriptedMouse {
 public:
  RecordingMouse(pc::ReplayScript script, std::vector<apptest::DriverCall>& calls)
      : ScriptedMouse(std::move(script), pc::WritePngShot), calls_(calls) {}
  // The request goes down before the driver answers, since the answer overwrites the same
  // registers. Visibility is known only afterwards, so it starts at 0 and is filled in last; if
  // the call throws, the entry stays with 0.
  void Interrupt(pointer::Registers& regs) override {
    calls_.push_back({regs.ax, regs.bx, regs.cx, regs.dx, 0});
    ScriptedMouse::Interrupt(regs);
    calls_.back().visibility = state_.visibility;
  }

 protected:
  [[noreturn]] void OnScriptEnd() override { throw UsedUp{}; }

 private:
  // Borrowed from the caller's Played, which must outlive the mouse; the list therefore survives
  // the exception that ends the run.
  std::vector<apptest::DriverCall>& calls_;
};

struct Played {
  std::vector<apptest::DriverCall> calls;
  gfx::Framebuffer screen;
  field::FieldState field;
  int16_t page = 0;
  // Stays false when the script ran out first, which tells a lesson's exit from a mere end of
  // input.
  bool ended_by_program = false;
};

Played Play(const std::string& lesson) {
  pc::ReplayScriptResult parsed = pc::ParseReplayScript(lesson, "lesson.txt");
  EXPECT_TRUE(parsed.script) << parsed.error;
  Played run;
  app::ResetProgramState();
  gfx::NullDisplay display;
  gfx::SetDisplay(&display);
  RecordingMouse mouse(std::move(*parsed.script), run.calls);
  pointer::SetMouseVector(&mouse);
  try {
    app::RunProgram(EQUIPOT_RESOURCE_BUILD_DIR);
  } catch (const os::ProcessExit&) {
    run.ended_by_program = true;
  } catch (const UsedUp&) {
  }
  // Copies, not references: the next Play resets the globals these come from.
  run.screen = gfx::Screen();
  run.field = field::State();
  run.page = app::State().PageCounter;
  // The mouse and display are locals of this function, so the global pointers must be dropped
  // before it returns.
  pointer::SetMouseVector(nullptr);
  gfx::SetDisplay(nullptr);
  return run;
}

TEST(LessonWords, EachWordIsTheSameSessionAsItsClicks) {
  struct Case {
    std::string words, clicks;
    std::function<void(const Played&)> check;
  };
  // In the click scripts 370,150 empties the keypad's preset value, digits follow, 232,262 turns
  // the sign and 370,250 confirms. So -99 is empty, 289,238 twice, sign, confirm.
  const std::vector<Case> cases = {
      {"charge 250 200 5\ncharge 390 200 -5\n",
       "click 250 200\nclick 370 150\nclick 261 214\nclick 370 250\n"
       "click 390 200\nclick 370 150\nclick 261 214\nclick 232 262\nclick 370 250\n",
       [](const Played& r) {
         // NextSlot is the first free slot and counts from 1: two charges fill slots 1 and 2 and
         // leave 3.
         EXPECT_EQ(r.field.NextSlot, 3);
         EXPECT_EQ(r.field.ChargeTable.value[1], 5);
         EXPECT_EQ(r.field.ChargeTable.value[2], -5);
         EXPECT_EQ(r.field.ChargeTable.x[2], 390);
         EXPECT_EQ(r.field.ChargeTable.y[2], 200);
       }},
      {"charge 26 46 -99\ncharge 614 394 0\ncharge 300 300 10\n",
       "click 26 46\nclick 370 150\nclick 289 238\nclick 289 238\nclick 232 262\nclick 370 250\n"
       "click 614 394\nclick 370 150\nclick 261 262\nclick 370 250\n"
       "click 300 300\nclick 370 150\nclick 232 190\nclick 261 262\nclick 370 250\n",
       [](const Played& r) {
         EXPECT_EQ(r.field.NextSlot, 4);
         EXPECT_EQ(r.field.ChargeTable.value[1], -99);
         // A typed zero still takes a slot as a charge.
         EXPECT_EQ(r.field.ChargeTable.value[2], 0);
         EXPECT_EQ(r.field.ChargeTable.value[3], 10);
       }},
      {"charge 300 200 7\ndelete 300 200\n",
       "click 300 200\nclick 370 150\nclick 232 238\nclick 370 250\nclick 300 200 right\n",
       [](const Played& r) { EXPECT_EQ(r.field.NextSlot, 1); }},
      {"charge 300 200 7\nbuild -25\n",
       "click 300 200\nclick 370 150\nclick 232 238\nclick 370 250\n"
       "click 293 15\nclick 370 150\nclick 261 190\nclick 261 214\nclick 232 262\nclick 370 250\n",
       [](const Played& r) { EXPECT_EQ(r.field.TargetPotential, -25); }},
      {"demo\n", "click 559 15\nclick 370 250\n",
       [](const Played& r) {
         EXPECT_EQ(r.field.NextSlot, 11);
         // A plain demo only confirms the dialog, so its preset 100 stands.
         EXPECT_EQ(r.field.TargetPotential, 100);
       }},
      {"demo 999\n",
       "click 559 15\nclick 370 150\nclick 289 238\nclick 289 238\nclick 289 238\n"
       "click 370 250\n",
       [](const Played& r) { EXPECT_EQ(r.field.TargetPotential, 999); }},
      {"task\n", "click 423 15\nclick 535 252\nclick 500 280\n",
       [](const Played& r) { EXPECT_EQ(r.page, 2); }},
      {"demo\nclear\n", "click 559 15\nclick 370 250\nclick 150 15\n",
       [](const Played& r) { EXPECT_EQ(r.field.NextSlot, 1); }},
      {"charge 300 200 1\nwait 500\nexit\n",
       "click 300 200\nclick 370 150\nclick 232 190\nclick 370 250\nclick 36 15\n",
       [](const Played& r) { EXPECT_TRUE(r.ended_by_program); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const Played words = Play(c.words);
    const Played clicks = Play(c.clicks);
    // Two runs that both stopped early would also compare equal; this floor rules that out.
    EXPECT_GT(words.calls.size(), 20u);
    // Covers registers and visibility call by call, so a wait in the words may add no pointer call
    // of its own.
    EXPECT_EQ(words.calls, clicks.calls);
    EXPECT_EQ(words.screen.pixels, clicks.screen.pixels);
    EXPECT_EQ(words.field, clicks.field);
    EXPECT_EQ(words.ended_by_program, clicks.ended_by_program);
    c.check(words);
  }
}

}  // namespace
