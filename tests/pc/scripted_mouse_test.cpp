// The scripted mouse through the pointer services, the way the program
// polls it: one action per button poll, nothing else advances, and the end
// of the script ends the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "gfx/graphics.h"
#include "os/process.h"
#include "pc/png_file.h"
#include "pc/session_mouse.h"
#include "pointer/int33.h"
#include "pointer/mouse_services.h"
#include "pointer/pointer_services.h"
#include "tests/support/png_reader.h"
#include "tests/support/test_files.h"

namespace {

struct Poll {
  uint8_t status;
  int16_t x, y;  // the asked button's last press (or release)
};

Poll PressInfo(uint8_t button = 0) {
  Poll p{button, 0, 0};
  uint16_t count = 0;
  pointer::PointerPressInfo(p.status, count, p.x, p.y);
  return p;
}

Poll ReleaseInfo(uint8_t button = 0) {
  Poll p{button, 0, 0};
  uint16_t count = 0;
  pointer::PointerReleaseInfo(p.status, count, p.x, p.y);
  return p;
}

std::pair<int, int> Position() {
  int16_t x = 0, y = 0;
  pointer::MouseGetPosition(x, y);
  return {x, y};
}

// The exit code the call ends the run with; -1 when it returns.
int ExitCodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const os::ProcessExit& e) {
    return e.code;
  }
  return -1;
}

class ScriptedMouseTest : public ::testing::Test {
 protected:
  void TearDown() override { pointer::SetMouseVector(nullptr); }

  pc::ScriptedMouse& Play(const std::string& text) {
    auto parsed = pc::ParseReplayScript(text, "test.txt");
    EXPECT_TRUE(parsed.script) << parsed.error;
    mouse_.emplace(std::move(*parsed.script), pc::WritePngShot);
    pointer::MouseServices() = {};
    pointer::PointerServiceRegisters() = {};
    pointer::SetMouseVector(&*mouse_);
    bool present = false;
    uint8_t buttons = 0;
    pointer::PointerReset(present, buttons);
    return *mouse_;
  }

  std::optional<pc::ScriptedMouse> mouse_;
};

TEST_F(ScriptedMouseTest, EachButtonPollTakesOneActionAndNothingElseDoes) {
  pc::ScriptedMouse& m = Play("move 100 100\nclick 200 150\nmove 300 300\n");
  // Position reads, shows, hides and ranges do not advance the script.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Position(), std::make_pair(320, 240));
  pointer::MouseSetWindow(0, 0, 639, 479);
  pointer::MouseShowCursor();
  pointer::PointerHide();
  pointer::MouseSetPosition(10, 10);
  EXPECT_EQ(m.actions_taken(), 0u);

  Poll p = PressInfo();
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(Position(), std::make_pair(100, 100));
  p = PressInfo();  // the click's move and press come together
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.x, 200);
  EXPECT_EQ(p.y, 150);
  p = ReleaseInfo();  // and its release is the next action
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.x, 200);
  EXPECT_EQ(p.y, 150);
  EXPECT_EQ(Position(), std::make_pair(200, 150));
  p = PressInfo();
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(Position(), std::make_pair(300, 300));
  EXPECT_EQ(m.actions_taken(), 4u);

  EXPECT_EQ(ExitCodeOf([] { PressInfo(); }), 0);
  EXPECT_EQ(ExitCodeOf([] { ReleaseInfo(); }), 0);
  EXPECT_EQ(ExitCodeOf([] { Position(); }), -1);
}

TEST_F(ScriptedMouseTest, AnEmptyScriptEndsAtTheFirstButtonPoll) {
  Play("# nothing to do\n");
  EXPECT_EQ(ExitCodeOf([] { Position(); }), -1);
  EXPECT_EQ(ExitCodeOf([] { PressInfo(); }), 0);
}

// The program's click: poll, then wait for the release while the script
// drags the pointer; the press position is where the button went down.
TEST_F(ScriptedMouseTest, AHeldButtonIsWaitedOutThroughTheScript) {
  pc::ScriptedMouse& m =
      Play("move 50 60\npress right\npress left\nmove 70 80\nrelease left\nrelease right\n");
  EXPECT_EQ(PressInfo().status, 0);
  EXPECT_EQ(PressInfo().status, 2);
  const Poll p = PressInfo();
  EXPECT_EQ(p.status, 3);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 60);
  pointer::PointerWaitRelease();
  EXPECT_EQ(m.actions_taken(), 6u);
  EXPECT_EQ(Position(), std::make_pair(70, 80));
  // A press never released: the wait ends with the script, not forever.
  Play("press left\nmove 1 1\n");
  EXPECT_EQ(PressInfo().status, 1);
  EXPECT_EQ(ExitCodeOf(pointer::PointerWaitRelease), 0);
}

TEST_F(ScriptedMouseTest, MovesAreHeldToTheCurrentRange) {
  Play("click -5 1000\nmove 700 -3\n");
  pointer::MouseSetWindow(26, 1, 614, 394);
  const Poll p = PressInfo();
  EXPECT_EQ(p.x, 26);
  EXPECT_EQ(p.y, 394);
  ReleaseInfo();
  PressInfo();
  EXPECT_EQ(Position(), std::make_pair(614, 1));
}

// Shots name pictures below the current folder.
TEST_F(ScriptedMouseTest, ShotWritesTheScreenAsItIsAtThatPoll) {
  const test_files::TempDir scratch("shot");
  const auto& dir = scratch.path();
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::filesystem::create_directories("a dir");
  gfx::Framebuffer& screen = gfx::Screen();
  for (size_t i = 0; i < screen.pixels.size(); ++i) screen.pixels[i] = (i / 641) % 16;
  const gfx::Framebuffer expected = screen;

  Play("shot a dir/one.png\nshot two.PNG\n");
  PressInfo();
  screen.At(5, 5) = 15;  // drawn between two polls
  PressInfo();
  const auto one = test_support::ReadPng(dir / "a dir" / "one.png");
  const auto two = test_support::ReadPng(dir / "two.PNG");
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->pixels, expected.pixels);
  EXPECT_EQ(two->At(5, 5), 15);
  EXPECT_EQ(two->At(6, 5), expected.At(6, 5));

  // A picture that cannot be written ends the run as a failure, saying
  // where in the script it was asked for.
  Play("# a picture\nshot no such dir/x.png\nmove 1 1\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([] { PressInfo(); }), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "equipot: test.txt:2: cannot write no such dir/x.png: No such file or directory\n");
  std::filesystem::current_path(was);
  screen = gfx::Framebuffer();
}

// What a paced player holds before each poll's action: the waits written
// before it, and those at the end before the end.
TEST_F(ScriptedMouseTest, WaitsAreHeldBeforeTheirActionAndAtTheEnd) {
  pc::ScriptedMouse& m = Play("wait 40\nclick 1 1\nwait 5\nwait 6\nmove 2 2\nwait 70\n");
  const std::vector<int32_t> expected = {40, 0, 11, 70};
  for (const int32_t hold : expected) {
    EXPECT_EQ(m.hold_before_next_ms(), hold) << m.actions_taken();
    if (m.used_up()) break;
    PressInfo();
  }
  EXPECT_TRUE(m.used_up());
}

}  // namespace
