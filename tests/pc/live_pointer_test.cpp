// The real pointer's events, one action per poll: moves run together into
// one, a button away from the pointer waits for the pointer to get there, a
// change that changes nothing is no action, and the recorder writes what
// was taken.
#include "pc/live_pointer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/mouse_driver.h"
#include "pc/session_recorder.h"
#include "pointer/int33.h"
#include "tests/support/test_files.h"

namespace {

using pc::Button;
using pc::PointerEvent;
using EventKind = PointerEvent::Kind;

// The button only fills the field: the rows expect a move to leave the held buttons as they were.
PointerEvent Move(int x, int y) { return {EventKind::kMove, x, y, Button::kLeft}; }
PointerEvent Down(int x, int y, Button b = Button::kLeft) { return {EventKind::kDown, x, y, b}; }
PointerEvent Up(int x, int y, Button b = Button::kLeft) { return {EventKind::kUp, x, y, b}; }

// What one poll leaves: whether it took an action, the position, the
// buttons held.
struct After {
  bool took;
  int x, y;
  // One bit for each button, as the rows expect them: 1 is left, 2 is right.
  uint8_t buttons;
};

// The polls run in order on one queue and one driver, so each expectation builds on the one
// before. A row needs enough polls to use up its events, because the queue must be empty at the
// end.
struct PollCase {
  const char* name;
  std::vector<PointerEvent> events;
  std::vector<After> polls;
  std::vector<std::string> recorded;
};

// Blank lines and "#" lines are left out, so that only the recorded actions are compared. A file
// that cannot be opened gives an empty list.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

TEST(LivePointer, OneActionPerPoll) {
  // The rows count on a new driver standing at (320, 240) with no button held and a range that
  // starts at 0 and reaches down to 479. A press at (100, 100) therefore takes two polls: the
  // first moves there and leaves the press queued, the second presses. Events that change nothing
  // are passed over within a poll: a stray release followed by a press gives the press at once.
  // Down(-1, 479) is compared after clamping, so at (0, 479) it needs no move.
  const std::vector<PollCase> cases = {
      {"moves run together into the latest",
       {Move(10, 10), Move(20, 25), Move(30, 35)},
       {{true, 30, 35, 0}, {false, 30, 35, 0}},
       {"move 30 35"}},
      {"a move along one axis alone is a move",
       {Move(320, 100), Move(320, 100), Move(50, 100)},
       {{true, 50, 100, 0}, {false, 50, 100, 0}},
       {"move 50 100"}},
      {"up or down alone too", {Move(320, 400)}, {{true, 320, 400, 0}}, {"move 320 400"}},
      {"a move back to where the pointer is is no move",
       {Move(10, 10), Move(320, 240)},
       {{false, 320, 240, 0}},
       {}},
      {"a press away from the pointer: first the move, then the press",
       {Down(100, 100), Up(100, 100)},
       {{true, 100, 100, 0}, {true, 100, 100, 1}, {true, 100, 100, 0}, {false, 100, 100, 0}},
       {"move 100 100", "press left", "release left"}},
      {"a press straight below the pointer: first the move, then the press",
       {Down(320, 300), Up(320, 300)},
       {{true, 320, 300, 0}, {true, 320, 300, 1}, {true, 320, 300, 0}},
       {"move 320 300", "press left", "release left"}},
      {"a release away from the pointer: first the move, then the release",
       {Down(320, 240), Up(400, 300)},
       {{true, 320, 240, 1}, {true, 400, 300, 1}, {true, 400, 300, 0}},
       {"press left", "move 400 300", "release left"}},
      {"a move, then a press there: two polls",
       {Move(50, 60), Down(50, 60, Button::kRight), Up(50, 60, Button::kRight)},
       {{true, 50, 60, 0}, {true, 50, 60, 2}, {true, 50, 60, 0}},
       {"move 50 60", "press right", "release right"}},
      {"a press of a button held, a release of one not held: nothing",
       {Up(320, 240), Down(320, 240), Down(320, 240), Up(320, 240)},
       {{true, 320, 240, 1}, {true, 320, 240, 0}, {false, 320, 240, 0}},
       {"press left", "release left"}},
      {"moves beyond the range stop at its edge; a press there needs no move",
       {Move(-40, 900), Down(-1, 479)},
       {{true, 0, 479, 0}, {true, 0, 479, 1}},
       {"move 0 479", "press left"}},
      {"a move after a held press goes first, the release after it",
       {Down(320, 240), Move(330, 250), Up(330, 250)},
       {{true, 320, 240, 1}, {true, 330, 250, 1}, {true, 330, 250, 0}},
       {"press left", "move 330 250", "release left"}},
  };
  const test_files::TempDir dir("live-pointer");
  const std::string path = (dir / "session.txt").string();
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new driver for each case, so that no position or held button carries over from the row
    // before.
    pc::MouseDriver driver;
    std::string error;
    // The cases share one path, so the comparison at the end also needs each new recorder to start
    // the file afresh.
    auto recorder = pc::SessionRecorder::Create(path, error);
    ASSERT_TRUE(recorder) << error;
    std::deque<PointerEvent> queue(c.events.begin(), c.events.end());
    for (const After& want : c.polls) {
      // The call changes both the queue and the driver, so it comes before the state is read. The
      // recorder stays owned by the test, which still has to finish it.
      EXPECT_EQ(pc::TakeOneAction(queue, driver, recorder.get()), want.took);
      EXPECT_EQ(driver.state().x, want.x);
      EXPECT_EQ(driver.state().y, want.y);
      EXPECT_EQ(driver.ButtonStatus(), want.buttons);
    }
    // Events that led to no action must be gone too: the row that moves back to the start takes
    // nothing, yet leaves no event behind.
    EXPECT_TRUE(queue.empty());
    // The file is read only once Finish has reported success.
    ASSERT_TRUE(recorder->Finish());
    EXPECT_EQ(Lines(path), c.recorded);
  }
}

// The range is the driver's current one, as the program set it.
TEST(LivePointer, ClampsToTheProgramsWindow) {
  pc::MouseDriver driver;
  // Function 7 of the mouse interrupt sets the horizontal range and function 8 the vertical one,
  // with the lowest value in the third register and the highest in the fourth: x from 26 to 614, y
  // from 1 to 394.
  pointer::Registers horizontal{7, 0, 26, 614};
  driver.Interrupt(horizontal);
  pointer::Registers vertical{8, 0, 1, 394};
  driver.Interrupt(vertical);
  // Both events lie outside the window, each on both axes, so all four edges are met: (0, 470)
  // becomes (26, 394) and (700, 0) becomes (614, 1).
  std::deque<PointerEvent> queue{Move(0, 470), Down(700, 0)};
  // With a null recorder the action is taken and nothing is written.
  EXPECT_TRUE(pc::TakeOneAction(queue, driver, nullptr));
  EXPECT_EQ(driver.state().x, 26);
  EXPECT_EQ(driver.state().y, 394);
  EXPECT_TRUE(pc::TakeOneAction(queue, driver, nullptr));  // to (614, 1) first
  EXPECT_EQ(driver.state().x, 614);
  EXPECT_EQ(driver.state().y, 1);
  // The press is still waiting in the queue: this poll was spent on the move.
  EXPECT_EQ(driver.ButtonStatus(), 0);
  EXPECT_TRUE(pc::TakeOneAction(queue, driver, nullptr));
  EXPECT_EQ(driver.ButtonStatus(), 1);
  // The driver notes the press at the clamped place, not at the 700 the event carried.
  EXPECT_EQ(driver.state().buttons[0].press_x, 614);
}

}  // namespace
