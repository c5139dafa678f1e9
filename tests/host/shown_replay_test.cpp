// A script shown in the window: before each action the pace and the waits
// written before it, and before the end the waits after the last action;
// then the title says that the lesson has ended.
#include "host/shown_replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "pointer/int33.h"
#include "pointer/pointer_services.h"

namespace {

struct LessonEnded {};

using Clock = std::chrono::steady_clock;

// A window with nothing to show, on a clock of its own: each wait is noted,
// and takes what it asked for, or less when an event comes first.
class QuietWindow : public host::Window {
 public:
  explicit QuietWindow(int event_every_ms) : event_every_ms_(event_every_ms) {}
  bool Open() override { return true; }
  void Close() override {}
  pc::MouseDriver& mouse() override { return real_mouse; }
  void SetRecorder(pc::SessionRecorder*) override {}
  void ShowPointerOf(const pc::MouseDriver*) override {}
  void Service() override {}
  void WaitForEvent(int ms) override {
    if (!title.empty()) throw LessonEnded{};
    waits.push_back(ms);
    now += std::chrono::milliseconds(std::min(ms, event_every_ms_));
  }
  void SetTitle(const std::string& t) override { title = t; }

  pc::MouseDriver real_mouse;  // never used: the script is shown
  Clock::time_point now{};
  std::vector<int> waits;
  std::string title;

 private:
  int event_every_ms_;
};

// The replay, kept by the window's clock.
class ShownOnTheWindowsClock : public host::ShownReplay {
 public:
  ShownOnTheWindowsClock(pc::ReplayScript script, QuietWindow& window, int pace_ms)
      : ShownReplay(std::move(script), window, pace_ms), window_(window) {}

 protected:
  Clock::time_point Now() const override { return window_.now; }

 private:
  QuietWindow& window_;
};

TEST(ShownReplay, EachActionWaitsItsPaceAndItsHolds) {
  // Without events, one wait asks for the whole pause; events in between
  // wake the wait early, and the rest of the pause is waited for again.
  for (const int event_every_ms : {1000000, 7}) {
    SCOPED_TRACE(event_every_ms);
    auto parsed = pc::ParseReplayScript("wait 40\nmove 1 1\nmove 2 2\nwait 25\n", "s.txt");
    ASSERT_TRUE(parsed.script) << parsed.error;
    QuietWindow window(event_every_ms);
    ShownOnTheWindowsClock replay(std::move(*parsed.script), window, 10);
    pointer::SetMouseVector(&replay);
    const std::vector<int> pauses = {50, 10, 35};
    for (const int pause : pauses) {
      SCOPED_TRACE(pause);
      window.waits.clear();
      const Clock::time_point start = window.now;
      uint8_t status = 0;
      uint16_t count = 0;
      int16_t x = 0, y = 0;
      try {
        pointer::PointerPressInfo(status, count, x, y);
      } catch (const LessonEnded&) {
        EXPECT_EQ(pause, pauses.back()) << "only the end stays";
      }
      EXPECT_GE(window.now - start, std::chrono::milliseconds(pause));
      std::vector<int> asked;
      for (int left = pause; left > 0; left -= event_every_ms) asked.push_back(left);
      EXPECT_EQ(window.waits, asked);
    }
    EXPECT_EQ(window.title, host::kLessonEndedTitle);
    pointer::SetMouseVector(nullptr);
  }
}

}  // namespace
