// A script shown in the window: before each action the pace and the waits
// written before it, and before the end the waits after the last action;
// then the title says that the lesson has ended.
#include "host/shown_replay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "pointer/int33.h"
#include "pointer/pointer_services.h"

namespace {

struct LessonEnded {};

// A window with nothing to show: it waits as asked and notes how long.
class QuietWindow : public host::Window {
 public:
  bool Open() override { return true; }
  void Close() override {}
  host::MouseDriver& mouse() override { return real_mouse; }
  void SetRecorder(host::SessionRecorder*) override {}
  void ShowPointerOf(const host::MouseDriver*) override {}
  void Service() override {}
  void WaitForEvent(int ms) override {
    if (!title.empty()) throw LessonEnded{};
    waits.push_back(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  void SetTitle(const std::string& t) override { title = t; }

  host::MouseDriver real_mouse;  // never used: the script is shown
  std::vector<int> waits;
  std::string title;
};

TEST(ShownReplay, EachActionWaitsItsPaceAndItsHolds) {
  auto parsed = host::ParseReplayScript("wait 40\nmove 1 1\nmove 2 2\nwait 25\n", "s.txt");
  ASSERT_TRUE(parsed.script) << parsed.error;
  QuietWindow window;
  host::ShownReplay replay(std::move(*parsed.script), window, 10);
  pointer::SetMouseVector(&replay);
  using Clock = std::chrono::steady_clock;
  // The first wait of each pause asks for all of it; the pause lasts that long.
  const std::vector<int> pauses = {50, 10, 35};
  for (const int pause : pauses) {
    SCOPED_TRACE(pause);
    window.waits.clear();
    const auto start = Clock::now();
    uint8_t status = 0;
    uint16_t count = 0;
    int16_t x = 0, y = 0;
    try {
      pointer::PointerPressInfo(status, count, x, y);
    } catch (const LessonEnded&) {
      EXPECT_EQ(pause, pauses.back()) << "only the end stays";
    }
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(pause));
    ASSERT_FALSE(window.waits.empty());
    EXPECT_LE(window.waits.front(), pause);
    EXPECT_GE(window.waits.front(), pause - 5);
  }
  EXPECT_EQ(window.title, host::kLessonEndedTitle);
  pointer::SetMouseVector(nullptr);
}

}  // namespace
