// The session's mouse over a host of the test's own: a lesson's pace and
// holds, what becomes of a session when its lesson is used up, the real
// pointer after it (moved by the program only then), what comes in a wait,
// the recorder's tap on both, an ending asked taken at a button poll before
// any action, and a whole run's recording kept or given up.
#include "pc/session_mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "gfx/null_display.h"
#include "os/process.h"
#include "pc/session_recorder.h"
#include "pc/session_run.h"
#include "pointer/int33.h"
#include "pointer/mouse_services.h"
#include "pointer/pointer_services.h"
#include "tests/support/test_files.h"

namespace {

using pc::PointerEvent;

struct HeldForever {};

// A host on a clock of its own: each wait is noted and takes what it asked
// for, or less when an event comes first; the real pointer's events are
// handed over at the first live poll.
class FakeHost : public pc::MouseHost {
 public:
  explicit FakeHost(int event_every_ms = 1000000) : event_every_ms_(event_every_ms) {}
  void Service() override {
    ++services;
    if (lesson_done && end_when_served_held) end = end_when_served_held;
  }
  std::optional<os::Ending> EndAsked() override {
    if (++asks == end_at_ask) end = end_then;
    return end;
  }
  void TakePointerEvents(std::deque<PointerEvent>& queue) override {
    queue.insert(queue.end(), pointer.begin(), pointer.end());
    pointer.clear();
  }
  void Wait(int ms, bool for_input) override {
    // The last screen stays (after held_waits waits).
    if (lesson_done && !for_input && held_waits-- <= 0) throw HeldForever{};
    waits.push_back(ms);
    now += std::min(ms, event_every_ms_);
    pointer.insert(pointer.end(), pointer_in_wait.begin(), pointer_in_wait.end());
    pointer_in_wait.clear();
    if (waits.size() == end_after_waits) end = end_then;
  }
  double NowMs() const override { return now; }
  void TookAction() override { ++actions; }
  void LessonReacted(size_t n) override { reacted.push_back(n); }
  void LessonDone() override { lesson_done = true; }
  void WarpPointer(int x, int y) override { warps.push_back({x, y}); }

  int services = 0;
  std::optional<os::Ending> end;
  std::vector<PointerEvent> pointer;
  std::vector<PointerEvent> pointer_in_wait;  // come while the host waits
  std::vector<int> waits;
  double now = 0;
  int actions = 0;
  std::vector<size_t> reacted;
  bool lesson_done = false;
  std::vector<std::pair<int, int>> warps;  // where the real pointer was sent
  // An ending asked by the host after so many waits, or at its so many-th ask.
  size_t end_after_waits = 0;
  int end_at_ask = 0;
  std::optional<os::Ending> end_then;
  int asks = 0;
  // Waits on the held last screen before it is taken to stay for good, and
  // an ending its events ask for there (a window closed).
  int held_waits = 0;
  std::optional<os::Ending> end_when_served_held;

 private:
  int event_every_ms_;
};

pc::ReplayScript Script(const std::string& text) {
  auto parsed = pc::ParseReplayScript(text, "s.txt");
  EXPECT_TRUE(parsed.script) << parsed.error;
  return parsed.script ? std::move(*parsed.script) : pc::ReplayScript{};
}

os::WriteResult NoShot(const std::string& path, const gfx::Framebuffer&) {
  return {path, "no pictures here"};
}

pc::Lesson LessonOf(const std::string& text, int pace_ms, pc::AfterLesson after,
                    bool holds_without_pace = true) {
  return pc::Lesson{Script(text), NoShot, pace_ms, holds_without_pace, after};
}

// One button poll, as the program makes it.
uint8_t PollButtons() {
  uint8_t status = 0;
  uint16_t count = 0;
  int16_t x = 0, y = 0;
  pointer::PointerPressInfo(status, count, x, y);
  return status;
}

class SessionMouseTest : public testing::Test {
 protected:
  void TearDown() override { pointer::SetMouseVector(nullptr); }
  void Use(pc::SessionMouse& mouse) { pointer::SetMouseVector(&mouse); }
  // A recorder writing into the test's own folder.
  pc::SessionRecorder* Recorder() {
    std::string error;
    recorder_ = pc::SessionRecorder::Create(path_, error);
    EXPECT_TRUE(recorder_) << error;
    return recorder_.get();
  }
  // The recording's lines after its first, once finished.
  std::string Recorded() {
    EXPECT_TRUE(recorder_ && recorder_->Finish());
    const std::string recorded = test_files::Slurp(path_);
    return recorded.substr(recorded.find('\n') + 1);
  }

 private:
  const test_files::TempDir dir_{"session-mouse"};
  const std::string path_ = (dir_ / "session.txt").string();
  std::unique_ptr<pc::SessionRecorder> recorder_;
};

TEST_F(SessionMouseTest, EachActionWaitsItsPaceAndItsHolds) {
  // Without events one wait asks for the whole pause; events in between
  // wake it early, and the rest of the pause is waited for again. The end
  // waits the pace and the waits after the last action, then holds.
  for (const int event_every_ms : {1000000, 7}) {
    SCOPED_TRACE(event_every_ms);
    FakeHost host(event_every_ms);
    pc::SessionMouse mouse(
        &host, LessonOf("wait 40\nmove 1 1\nmove 2 2\nwait 25\n", 10, pc::AfterLesson::kHold));
    Use(mouse);
    for (const int pause : {50, 10, 35}) {
      SCOPED_TRACE(pause);
      host.waits.clear();
      const double start = host.now;
      try {
        PollButtons();
        EXPECT_NE(pause, 35) << "the end holds";
      } catch (const HeldForever&) {
        EXPECT_EQ(pause, 35);
        EXPECT_TRUE(host.lesson_done);
      }
      EXPECT_GE(host.now - start, pause);
      std::vector<int> asked;
      for (int left = pause; left > 0; left -= event_every_ms) asked.push_back(left);
      EXPECT_EQ(host.waits, asked);
    }
    EXPECT_EQ(host.reacted, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(host.actions, 0) << "only the real pointer's actions make the program busy";
  }
}

// With a pace the waits always hold; without one only where the policy
// says so.
TEST_F(SessionMouseTest, TheWaitsHoldWithAPaceAndWithoutOneWhereThePolicySaysSo) {
  struct Case {
    int pace_ms;
    bool holds_without_pace;
    std::vector<int> waits;
  };
  const Case cases[] = {{0, true, {40}}, {0, false, {}}, {10, false, {50}}, {10, true, {50}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pace " << c.pace_ms << ", holds " << c.holds_without_pace);
    FakeHost host;
    pc::SessionMouse mouse(&host, LessonOf("wait 40\nmove 1 1\n", c.pace_ms, pc::AfterLesson::kLive,
                                           c.holds_without_pace));
    Use(mouse);
    PollButtons();
    EXPECT_EQ(host.waits, c.waits);
  }
}

// The last screen held goes on serving the host's own events, where a
// closed window asks for the ending.
TEST_F(SessionMouseTest, TheLastScreenHeldServesTheHostUntilAnEndingIsAsked) {
  FakeHost host;
  host.held_waits = 1;
  host.end_when_served_held = os::Ending::kWindowClosed;
  pc::SessionMouse mouse(&host, LessonOf("move 1 1\n", 0, pc::AfterLesson::kHold));
  Use(mouse);
  PollButtons();
  try {
    PollButtons();
    FAIL() << "the run goes on";
  } catch (const os::ProcessExit& e) {
    EXPECT_EQ(e.reason, os::Ending::kWindowClosed);
  } catch (const HeldForever&) {
    FAIL() << "the held screen never served the host's events";
  }
}

TEST_F(SessionMouseTest, AHeadlessLessonOrOneAskingToEndEndsTheRunWhenUsedUp) {
  // Without a host there is no last screen to hold, whatever the lesson
  // asks; with one, the run ends where the lesson asks it to.
  struct Case {
    bool hosted;
    pc::AfterLesson after;
  };
  for (const Case c : {Case{false, pc::AfterLesson::kEnd}, Case{false, pc::AfterLesson::kHold},
                       Case{true, pc::AfterLesson::kEnd}}) {
    SCOPED_TRACE(c.hosted ? "hosted" : "headless");
    FakeHost host;
    pc::SessionMouse mouse(c.hosted ? &host : nullptr, LessonOf("move 5 6\n", 0, c.after));
    Use(mouse);
    PollButtons();
    EXPECT_EQ(mouse.state().x, 5);
    try {
      PollButtons();
      FAIL() << "the run goes on";
    } catch (const os::ProcessExit& e) {
      EXPECT_EQ(e.reason, os::Ending::kReplayEnd);
      EXPECT_EQ(e.code, 0);
    } catch (const HeldForever&) {
      FAIL() << "the last screen stays";
    }
  }
}

TEST_F(SessionMouseTest, AfterItsLessonTheRealPointerTakesOverAndBothAreRecorded) {
  FakeHost host;
  // The real pointer's events: a lesson's host drops them while it plays,
  // so these come at the first live poll.
  host.pointer = {{PointerEvent::Kind::kMove, 100, 120, pc::Button::kLeft},
                  {PointerEvent::Kind::kDown, 100, 120, pc::Button::kRight}};
  pc::SessionMouse mouse(&host, LessonOf("click 10 20 left\n", 0, pc::AfterLesson::kLive));
  mouse.SetRecorder(Recorder());
  Use(mouse);
  EXPECT_TRUE(mouse.playing_lesson());
  EXPECT_EQ(PollButtons(), 1);  // the click's move and press
  EXPECT_EQ(PollButtons(), 0);  // its release
  EXPECT_EQ(PollButtons(), 0);  // used up: the real pointer's move
  EXPECT_FALSE(mouse.playing_lesson());
  EXPECT_TRUE(host.lesson_done);
  EXPECT_EQ(mouse.state().x, 100);
  EXPECT_EQ(PollButtons(), 2);  // its right button
  EXPECT_EQ(host.actions, 2);
  EXPECT_EQ(Recorded(), "click 10 20 left\nmove 100 120\npress right\n");
}

// A lesson's actions are recorded as they were written: a press and a
// release alone stay so, and only a move and a press in one action wait to
// be written as a click.
TEST_F(SessionMouseTest, ALessonsActionsAreRecordedAsWritten) {
  const std::string lesson = "move 5 6\npress left\nrelease left\nclick 7 8 middle\n";
  FakeHost host;
  pc::SessionMouse mouse(&host, LessonOf(lesson, 0, pc::AfterLesson::kHold));
  mouse.SetRecorder(Recorder());
  Use(mouse);
  for (int poll = 0; poll < 5; ++poll) PollButtons();
  EXPECT_EQ(mouse.actions_taken(), 5u);
  EXPECT_EQ(Recorded(), lesson);
}

// The program's own moves of the pointer (the keypad's start on OK) send
// the real pointer there only once the lesson is over: while it plays, the
// pointer is the lesson's alone.
TEST_F(SessionMouseTest, TheRealPointerIsMovedOnlyAfterTheLesson) {
  FakeHost host;
  pc::SessionMouse mouse(&host, LessonOf("click 10 20 left\n", 0, pc::AfterLesson::kLive));
  Use(mouse);
  pointer::MouseSetPosition(366, 256);
  EXPECT_EQ(mouse.state().x, 366);
  PollButtons();  // the click's move and press
  pointer::MouseSetPosition(300, 200);
  PollButtons();  // its release
  PollButtons();  // used up: the real pointer from here
  ASSERT_FALSE(mouse.playing_lesson());
  EXPECT_TRUE(host.warps.empty());
  pointer::MouseSetPosition(250, 150);
  EXPECT_EQ(host.warps, (std::vector<std::pair<int, int>>{{250, 150}}));
}

TEST_F(SessionMouseTest, ARunEndedBetweenAPressAndItsReleaseKeepsThePressInTheRecording) {
  // A click's move and press are written as one line once its release comes;
  // a run that ends before then still writes what was taken.
  FakeHost host;
  pc::SessionMouse mouse(&host,
                         LessonOf("move 5 6\nclick 10 20 right\n", 0, pc::AfterLesson::kHold));
  mouse.SetRecorder(Recorder());
  Use(mouse);
  EXPECT_EQ(PollButtons(), 0);  // the move
  EXPECT_EQ(PollButtons(), 2);  // the click's move and press
  host.end = os::Ending::kWindowClosed;
  try {
    PollButtons();
    FAIL() << "the run goes on";
  } catch (const os::ProcessExit& e) {
    EXPECT_EQ(e.reason, os::Ending::kWindowClosed);
  }
  mouse.StopRecording();
  EXPECT_EQ(Recorded(), "move 5 6\nmove 10 20\npress right\n");
}

// A whole run as a host makes it: what was recorded is kept when the run
// ends, the press of a click cut short included, and given up when the
// page's new session takes the run's place; the old lesson stays then.
TEST(SessionRun, TheRecordingIsKeptUnlessANewSessionTookTheRunsPlace) {
  struct Case {
    const char* name;
    os::Ending ending;
    std::string kept;  // the file's lines after its first; "" for the old lesson
  };
  const Case cases[] = {
      {"window closed mid-click", os::Ending::kWindowClosed, "move 100 100\npress left\n"},
      {"a new session", os::Ending::kRestart, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test_files::TempDir dir("session-run");
    const std::string path = (dir / "lesson.txt").string();
    std::ofstream(path) << "old lesson\n";
    std::string error;
    const std::unique_ptr<pc::SessionRecorder> recorder = pc::SessionRecorder::Create(path, error);
    ASSERT_TRUE(recorder) << error;
    FakeHost host;
    host.end_at_ask = 2;  // at the poll after the click's press
    host.end_then = c.ending;
    pc::SessionMouse mouse(&host, LessonOf("click 100 100\n", 0, pc::AfterLesson::kEnd));
    gfx::NullDisplay display;
    const pc::SessionEnd end =
        pc::RunSession(EQUIPOT_RESOURCE_BUILD_DIR, display, mouse, recorder.get());
    EXPECT_EQ(end.end.exit.reason, c.ending);
    EXPECT_TRUE(end.graphics_started);
    const std::string now = test_files::Slurp(path);
    if (c.kept.empty()) {
      EXPECT_EQ(now, "old lesson\n");
    } else {
      EXPECT_EQ(now.substr(now.find('\n') + 1), c.kept);
    }
    EXPECT_FALSE(std::filesystem::exists(path + std::string(pc::kRecordingSuffix)));
  }
  app::ResetProgramState();
}

TEST_F(SessionMouseTest, AnEndingAskedIsTakenAtAPollBeforeAnyAction) {
  struct Case {
    const char* name;
    std::optional<pc::Lesson> lesson;
  };
  std::vector<Case> cases;
  cases.push_back({"live", std::nullopt});
  cases.push_back({"paced lesson", LessonOf("move 1 1\nmove 2 2\n", 50, pc::AfterLesson::kHold)});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.pointer = {{PointerEvent::Kind::kMove, 300, 200, pc::Button::kLeft}};
    pc::SessionMouse mouse(&host, std::move(c.lesson));
    Use(mouse);
    const pc::DriverState before = mouse.state();
    // A driver call that is no poll goes on, the host's events served.
    host.end = os::Ending::kRestart;
    pointer::PointerShow();
    EXPECT_EQ(host.services, 1);
    try {
      PollButtons();
      FAIL() << "the run goes on";
    } catch (const os::ProcessExit& e) {
      EXPECT_EQ(e.reason, os::Ending::kRestart);
    }
    EXPECT_EQ(mouse.state().x, before.x);
    EXPECT_EQ(mouse.actions_taken(), 0u);
    EXPECT_EQ(host.actions, 0);
  }
}

// What comes while a live poll waits for input is taken at that poll: the
// real pointer's event, or, when an ending comes with it, the ending first,
// and the event never acts.
TEST_F(SessionMouseTest, WhatComesInAWaitIsTakenAtThatPoll) {
  for (const bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "with an ending" : "the event alone");
    FakeHost host;
    host.pointer_in_wait = {{PointerEvent::Kind::kDown, 320, 240, pc::Button::kLeft}};
    if (ending) {
      host.end_after_waits = 1;
      host.end_then = os::Ending::kWindowClosed;
    }
    pc::SessionMouse mouse(&host, std::nullopt);
    Use(mouse);
    try {
      EXPECT_EQ(PollButtons(), 1);
      EXPECT_FALSE(ending) << "the run went on";
    } catch (const os::ProcessExit& e) {
      EXPECT_TRUE(ending);
      EXPECT_EQ(e.reason, os::Ending::kWindowClosed);
    }
    EXPECT_EQ(host.waits.size(), 1u);
    EXPECT_EQ(mouse.ButtonStatus(), ending ? 0 : 1);
    EXPECT_EQ(host.actions, ending ? 0 : 1);
  }
}

TEST_F(SessionMouseTest, AnEndingAskedDuringAPauseEndsIt) {
  FakeHost host(10);
  host.end_after_waits = 3;
  host.end_then = os::Ending::kWindowClosed;
  pc::SessionMouse mouse(&host, LessonOf("wait 60000\nmove 1 1\n", 0, pc::AfterLesson::kHold));
  Use(mouse);
  try {
    PollButtons();
    FAIL() << "the lesson went on";
  } catch (const os::ProcessExit& e) {
    EXPECT_EQ(e.reason, os::Ending::kWindowClosed);
  }
  EXPECT_EQ(host.waits.size(), 3u);
  EXPECT_EQ(mouse.actions_taken(), 0u);
}

}  // namespace
