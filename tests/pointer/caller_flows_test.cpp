// The pointer calls of the workbench's flows, in their order, over the
// driver model: the visibility counter after every call, and the state
// every flow must return to (visible, set A's flag up, workbench window).
#include <string>
#include <vector>

#include "tests/pointer/recording_driver.h"

namespace pointer_test {
namespace {

// The answers are dropped: what the flows need is the driver's counter at -1, hidden, one show
// away from visible.
void Reset() {
  bool present = false;
  uint8_t buttons = 0;
  pointer::PointerReset(present, buttons);
}
void MainWindow() { pointer::MouseSetWindow(26, 1, 614, 394); }
// Shows with set B's PointerShow, which sends its request whatever cursor_shown says and leaves
// that flag alone. The position is set after the window and lies inside it.
void KeypadSetUp() {
  pointer::MouseSetWindow(210, 130, 430, 270);
  pointer::PointerShow();
  pointer::MouseSetPosition(366, 256);
}
// button goes in as 0, asking about the left button, and comes back as the status of the buttons.
// These flows hold none, so the wait is skipped.
void Poll() {
  uint8_t button = 0;
  uint16_t count = 0;
  int16_t x = 0, y = 0;
  pointer::PointerPressInfo(button, count, x, y);
  if (button != 0) pointer::PointerWaitRelease();
}

struct Step {
  std::string call;
  void (*run)();
  int counter;  // the driver's visibility counter afterwards
};

struct Flow {
  std::string name;
  std::vector<Step> steps;
};

// The flows run in this order on one driver, and only "set-up" resets it, so each later one starts
// from the 0 its predecessor left. Set A's show and hide send a request only when they change its
// own flag; set B's send every time. In "build" the counter goes 0, -1, 0, -1, -2 and needs one
// show from each set to climb back.
const std::vector<Flow> kFlows = {
    {"set-up",
     {{"PointerReset", Reset, -1},
      {"main window", MainWindow, -1},
      {"MouseShowCursor", pointer::MouseShowCursor, 0}}},
    {"delete a charge",
     {{"MouseHideCursor", pointer::MouseHideCursor, -1},
      {"main window", MainWindow, -1},
      {"MouseShowCursor", pointer::MouseShowCursor, 0}}},
    {"place a charge",
     {{"PointerHide", pointer::PointerHide, -1},
      {"PointerShow", pointer::PointerShow, 0},
      {"PointerHide", pointer::PointerHide, -1},
      {"keypad set-up", KeypadSetUp, 0},
      {"keypad poll", Poll, 0},
      {"MouseHideCursor", pointer::MouseHideCursor, -1},
      {"main window", MainWindow, -1},
      {"MouseShowCursor", pointer::MouseShowCursor, 0}}},
    {"task dialog",
     {{"dialog poll", Poll, 0},
      {"MouseHideCursor", pointer::MouseHideCursor, -1},
      {"main window", MainWindow, -1},
      {"MouseShowCursor", pointer::MouseShowCursor, 0}}},
    // The clear's show finds the pointer visible, so one hide hides it again.
    {"clear, then delete",
     {{"main window", MainWindow, 0},
      {"PointerShow", pointer::PointerShow, 0},
      {"MouseHideCursor", pointer::MouseHideCursor, -1},
      {"main window", MainWindow, -1},
      {"MouseShowCursor", pointer::MouseShowCursor, 0}}},
    // Two hides need both shows.
    {"build",
     {{"PointerHide", pointer::PointerHide, -1},
      {"keypad set-up", KeypadSetUp, 0},
      {"keypad poll", Poll, 0},
      {"MouseHideCursor", pointer::MouseHideCursor, -1},
      {"PointerHide", pointer::PointerHide, -2},
      {"main window", MainWindow, -2},
      {"PointerShow", pointer::PointerShow, -1},
      {"MouseShowCursor", pointer::MouseShowCursor, 0}}},
};

TEST_F(PointerTest, EveryFlowReturnsToAVisibleConfinedPointer) {
  InstallDriver();
  for (const Flow& flow : kFlows) {
    for (const Step& step : flow.steps) {
      step.run();
      EXPECT_EQ(driver_.state().visibility, step.counter) << flow.name << ": " << step.call;
    }
    SCOPED_TRACE(flow.name);
    EXPECT_TRUE(driver_.PointerVisible());
    // Left false, this would make the next flow's MouseHideCursor send nothing, and the pointer
    // would stay visible.
    EXPECT_TRUE(pointer::MouseServices().cursor_shown);
    const host::DriverState& s = driver_.state();
    EXPECT_EQ(std::vector<int>({s.min_x, s.min_y, s.max_x, s.max_y}),
              std::vector<int>({26, 1, 614, 394}));
  }
}

TEST_F(PointerTest, KeypadPointerStartsOnOkAndStaysOnThePanel) {
  InstallDriver();
  Reset();
  MainWindow();
  pointer::MouseShowCursor();
  driver_.MoveTo(30, 380);  // far outside the panel
  pointer::PointerHide();
  KeypadSetUp();
  int16_t x = 0, y = 0;
  pointer::MouseGetPosition(x, y);
  EXPECT_EQ(x, 366);
  EXPECT_EQ(y, 256);
  EXPECT_TRUE(driver_.PointerVisible());
  // Outside the panel each coordinate is clamped to the nearest edge: 0 becomes 210 and 479
  // becomes 270.
  driver_.MoveTo(0, 479);
  pointer::MouseGetPosition(x, y);
  EXPECT_EQ(x, 210);
  EXPECT_EQ(y, 270);  // the lowest keys' bottom row, 271, is out of reach
  driver_.MoveTo(639, 0);
  pointer::MouseGetPosition(x, y);
  EXPECT_EQ(x, 430);
  EXPECT_EQ(y, 130);
}

TEST_F(PointerTest, HideBeforeAnyShowSendsNothing) {
  InstallDriver();
  Reset();
  recorder_.calls.clear();
  pointer::MouseHideCursor();
  // The 3 is the driver detection that set A makes on every call; with its flag down, no function
  // 2 follows and the counter stays at -1.
  EXPECT_EQ(recorder_.Functions(), std::vector<int>{3});
  EXPECT_EQ(driver_.state().visibility, -1);
  pointer::MouseShowCursor();
  pointer::MouseShowCursor();
  // The hide gave 3, the first show adds 3 and 1, and the second adds 3 alone because the flag is
  // already up.
  EXPECT_EQ(recorder_.Functions(), (std::vector<int>{3, 3, 1, 3}));
  EXPECT_TRUE(driver_.PointerVisible());
}

}  // namespace
}  // namespace pointer_test
