// Both service sets against a recorder: what each operation sends to the
// driver, in which registers, and what it makes of the answer.
#include <functional>
#include <optional>
#include <string>

#include "tests/pointer/recording_driver.h"

namespace pointer_test {
namespace {

using pointer::Registers;

constexpr uint16_t kMark = 0xFFFF;

// Every set A operation, with arguments that show in the registers.
const std::vector<std::pair<std::string, std::function<void()>>> kSetAOperations = {
    {"MouseGetPosition",
     [] {
       int16_t x = 0, y = 0;
       pointer::MouseGetPosition(x, y);
     }},
    {"MouseSetPosition", [] { pointer::MouseSetPosition(366, 256); }},
    {"MouseSetWindow", [] { pointer::MouseSetWindow(26, 1, 614, 394); }},
    {"MouseShowCursor", [] { pointer::MouseShowCursor(); }},
    {"MouseHideCursor", [] { pointer::MouseHideCursor(); }},
};

TEST_F(PointerTest, WithoutADriverSetAChangesNothing) {
  for (const bool shown : {false, true}) {
    pointer::MouseServices() = {};
    pointer::MouseServices().cursor_shown = shown;
    pointer::MouseServices().regs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Registers before = pointer::MouseServices().regs;

    EXPECT_FALSE(pointer::MouseDriverPresent());
    int16_t x = 7, y = 7;
    pointer::MouseGetPosition(x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    for (const auto& [name, op] : kSetAOperations) op();

    // Not even the detection's own request was written into the block.
    const Registers& after = pointer::MouseServices().regs;
    EXPECT_EQ(after.ax, before.ax);
    EXPECT_EQ(after.bx, before.bx);
    EXPECT_EQ(after.cx, before.cx);
    EXPECT_EQ(after.dx, before.dx);
    EXPECT_EQ(pointer::MouseServices().cursor_shown, shown);
  }
}

TEST_F(PointerTest, AVectorToABareReturnIsNoDriver) {
  RecordingHandler bare;
  pointer::SetMouseVector(&bare);
  EXPECT_FALSE(pointer::MouseDriverPresent());
  int16_t x = 7, y = 7;
  pointer::MouseGetPosition(x, y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  pointer::MouseServices().cursor_shown = true;
  for (const auto& [name, op] : kSetAOperations) {
    bare.calls.clear();
    op();
    ASSERT_EQ(bare.calls.size(), 1u) << name;
    EXPECT_EQ(bare.calls[0].in.ax, 3) << name;
    EXPECT_EQ(bare.calls[0].in.bx, kMark) << name;
  }
  EXPECT_TRUE(pointer::MouseServices().cursor_shown);
}

// After detection (function 3 with BX = FFFFh) each set A operation sends
// its own requests; the flag decides whether show and hide send anything.
TEST_F(PointerTest, SetADetectsOnEveryCallThenSendsItsOwnRequests) {
  struct Request {
    int function;
    std::optional<int> cx, dx;
  };
  struct Case {
    std::string operation;
    bool shown_before;
    std::vector<Request> requests;  // after the detection
    bool shown_after;
  };
  const std::vector<Case> cases = {
      {"MouseGetPosition", false, {{3, {}, {}}}, false},
      {"MouseSetPosition", false, {{4, 366, 256}}, false},
      {"MouseSetWindow", true, {{7, 26, 614}, {8, 1, 394}}, true},
      {"MouseShowCursor", false, {{1, {}, {}}}, true},
      {"MouseShowCursor", true, {}, true},
      {"MouseHideCursor", true, {{2, {}, {}}}, false},
      {"MouseHideCursor", false, {}, false},
  };
  InstallDriver();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation + (c.shown_before ? " while shown" : " while not shown"));
    pointer::MouseServices().cursor_shown = c.shown_before;
    recorder_.calls.clear();
    for (const auto& [name, op] : kSetAOperations) {
      if (name == c.operation) op();
    }
    ASSERT_EQ(recorder_.calls.size(), 1 + c.requests.size());
    EXPECT_EQ(recorder_.calls[0].in.ax, 3);
    EXPECT_EQ(recorder_.calls[0].in.bx, kMark);
    for (size_t i = 0; i < c.requests.size(); ++i) {
      const Registers& in = recorder_.calls[i + 1].in;
      EXPECT_EQ(in.ax, c.requests[i].function);
      if (c.requests[i].cx) {
        EXPECT_EQ(in.cx, *c.requests[i].cx);
      }
      if (c.requests[i].dx) {
        EXPECT_EQ(in.dx, *c.requests[i].dx);
      }
    }
    EXPECT_EQ(pointer::MouseServices().cursor_shown, c.shown_after);
  }
}

TEST_F(PointerTest, GetPositionAnswersThePositionNotTheStatus) {
  InstallDriver();
  driver_.MoveTo(123, 45);
  driver_.Press(pc::Button::kLeft);
  int16_t x = 0, y = 0;
  pointer::MouseGetPosition(x, y);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
}

TEST_F(PointerTest, ResetReportsTheDriverAndItsButtons) {
  InstallDriver();
  bool present = false;
  uint8_t buttons = 0;
  pointer::PointerReset(present, buttons);
  EXPECT_TRUE(present);
  EXPECT_EQ(buttons, 3);
  EXPECT_EQ(recorder_.Functions(), std::vector<int>{0});
}

// A driver that answers every call with given words in AX, BX, CX and DX.
class FixedAnswer : public pointer::InterruptHandler {
 public:
  FixedAnswer(uint16_t ax, uint16_t bx, uint16_t cx = 0, uint16_t dx = 0)
      : ax_(ax), bx_(bx), cx_(cx), dx_(dx) {}
  void Interrupt(pointer::Registers& regs) override {
    regs.ax = ax_;
    regs.bx = bx_;
    regs.cx = cx_;
    regs.dx = dx_;
  }

 private:
  uint16_t ax_, bx_, cx_, dx_;
};

// Detection asks only whether BX came back other than FFFFh: any other word,
// even one no button status could be, means a driver.
TEST_F(PointerTest, DetectionIsBxComingBackOtherThanTheMark) {
  struct Case {
    uint16_t bx;
    bool present;
  };
  const Case cases[] = {
      {0x0000, true}, {0x0001, true}, {0x0007, true},  {0x00FF, true},
      {0x8000, true}, {0xFFFE, true}, {0xFFFF, false},
  };
  for (const Case& c : cases) {
    FixedAnswer answer(3, c.bx);
    pointer::SetMouseVector(&answer);
    EXPECT_EQ(pointer::MouseDriverPresent(), c.present) << std::hex << c.bx;
  }
}

// Only bit 0 of AX says a driver is there, and only BX's low byte counts
// the buttons; the other bits are not looked at.
TEST_F(PointerTest, ResetReadsBitZeroOfAxAndTheLowByteOfBx) {
  struct Case {
    uint16_t ax, bx;
    bool present;
    uint8_t buttons;
  };
  const Case cases[] = {
      {0x0001, 0x0102, true, 2},
      {0xFFFE, 0xFF03, false, 3},
      {0x0100, 0x00FF, false, 0xFF},
      {0x0000, 0x0001, false, 1},
  };
  for (const Case& c : cases) {
    FixedAnswer answer(c.ax, c.bx);
    pointer::SetMouseVector(&answer);
    bool present = !c.present;
    uint8_t buttons = 0;
    pointer::PointerReset(present, buttons);
    EXPECT_EQ(present, c.present) << std::hex << c.ax;
    EXPECT_EQ(buttons, c.buttons) << std::hex << c.bx;
  }
}

TEST_F(PointerTest, SetBShowAndHideSendEveryTime) {
  InstallDriver();
  pointer::PointerShow();
  pointer::PointerShow();
  pointer::PointerHide();
  pointer::PointerHide();
  EXPECT_EQ(recorder_.Functions(), (std::vector<int>{1, 1, 2, 2}));
  EXPECT_FALSE(pointer::MouseServices().cursor_shown);
}

// Both sets steer one pointer: their shows and hides meet in the driver's
// counter, while set A's note of its own show decides only what set A sends.
TEST_F(PointerTest, ShowsAndHidesOfBothSetsMeetInTheDriversOneCounter) {
  using Step = void (*)();
  const Step kShowA = pointer::MouseShowCursor, kHideA = pointer::MouseHideCursor;
  const Step kShowB = pointer::PointerShow, kHideB = pointer::PointerHide;
  struct Case {
    std::string name;
    std::vector<Step> steps;
    std::vector<int> counter;  // the driver's, after each step
    bool shown_by_a;           // set A's note at the end
  };
  const std::vector<Case> cases = {
      {"set A's show, and a second that sends nothing", {kShowA, kShowA}, {0, 0}, true},
      {"set A's hide before any show of its own", {kHideA}, {-1}, false},
      {"set B's show while visible, then one hide", {kShowA, kShowB, kHideB}, {0, 0, -1}, true},
      {"two hides need both shows",
       {kShowA, kHideA, kHideB, kShowB, kShowA},
       {0, -1, -2, -1, 0},
       true},
      {"set B's hide and show leave set A's note standing",
       {kShowA, kHideB, kShowB, kHideA},
       {0, -1, 0, -1},
       false},
      {"set B's show is not set A's", {kShowB, kHideB, kShowA}, {0, -1, 0}, true},
      {"placing a charge",
       {kShowA, kHideB, kShowB, kHideB, kShowB, kHideA, kShowA},
       {0, -1, 0, -1, 0, -1, 0},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver_ = pc::MouseDriver();
    InstallDriver();
    pointer::MouseServices() = {};
    bool present = false;
    uint8_t buttons = 0;
    pointer::PointerReset(present, buttons);
    ASSERT_FALSE(driver_.PointerVisible()) << "hidden after the reset";
    ASSERT_EQ(c.steps.size(), c.counter.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      c.steps[i]();
      EXPECT_EQ(driver_.state().visibility, c.counter[i]) << "step " << i;
      EXPECT_EQ(driver_.PointerVisible(), c.counter[i] == 0) << "step " << i;
    }
    EXPECT_EQ(pointer::MouseServices().cursor_shown, c.shown_by_a);
  }
}

// The button byte goes in as the whole of BX and comes back as the status.
TEST_F(PointerTest, PressInfoAnswersTheStatusAndTheLastPress) {
  struct Case {
    std::string held;
    std::vector<pc::Button> buttons;
    uint8_t status;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, 0},
      {"left", {pc::Button::kLeft}, 1},
      {"right", {pc::Button::kRight}, 2},
      {"left and right", {pc::Button::kLeft, pc::Button::kRight}, 3},
      {"middle", {pc::Button::kMiddle}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    driver_ = pc::MouseDriver();
    InstallDriver();
    driver_.MoveTo(100, 50);
    for (const pc::Button b : c.buttons) driver_.Press(b);
    driver_.MoveTo(200, 60);  // the pointer moves on while held
    pointer::PointerServiceRegisters().bx = 0xAB00;

    uint8_t button = 0;
    uint16_t count = 9;
    int16_t x = 0, y = 0;
    pointer::PointerPressInfo(button, count, x, y);
    ASSERT_EQ(recorder_.calls.size(), 1u);
    EXPECT_EQ(recorder_.calls[0].in.ax, 5);
    EXPECT_EQ(recorder_.calls[0].in.bx, 0);
    EXPECT_EQ(button, c.status);
    const bool left_pressed = c.status & 1;
    EXPECT_EQ(count, left_pressed ? 1 : 0);
    if (left_pressed) {
      EXPECT_EQ(x, 100);
      EXPECT_EQ(y, 50);
    }
  }
}

// Functions 5 and 6 answer in whole words: the status is AX's low byte, the
// count all sixteen bits of BX, the position CX and DX as signed words.
TEST_F(PointerTest, ButtonInfoTakesTheStatusByteAndWholeWords) {
  using Info = void (*)(uint8_t&, uint16_t&, int16_t&, int16_t&);
  for (const Info info : {Info{pointer::PointerPressInfo}, Info{pointer::PointerReleaseInfo}}) {
    FixedAnswer answer(0xAB02, 0x1234, 0xFFFF, 0x01DF);
    pointer::SetMouseVector(&answer);
    uint8_t button = 0;
    uint16_t count = 0;
    int16_t x = 0, y = 0;
    info(button, count, x, y);
    EXPECT_EQ(button, 2);
    EXPECT_EQ(count, 0x1234);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 479);
  }
}

TEST_F(PointerTest, ReleaseInfoAnswersTheAskedButtonsReleases) {
  InstallDriver();
  driver_.MoveTo(30, 40);
  driver_.Press(pc::Button::kRight);
  driver_.MoveTo(31, 41);
  driver_.Release(pc::Button::kRight);
  driver_.MoveTo(300, 400);
  driver_.Press(pc::Button::kLeft);

  uint8_t button = 1;
  uint16_t count = 0;
  int16_t x = 0, y = 0;
  pointer::PointerReleaseInfo(button, count, x, y);
  EXPECT_EQ(recorder_.calls[0].in.ax, 6);
  EXPECT_EQ(recorder_.calls[0].in.bx, 1);
  EXPECT_EQ(button, 1);  // the left button is held now
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, 31);
  EXPECT_EQ(y, 41);
}

// A driver whose buttons go up, one by one, at given release polls.
class ReleasingDriver : public pc::MouseDriver {
 public:
  std::vector<std::pair<int, pc::Button>> releases;  // (poll number, button)
  int polls = 0;

 protected:
  void BeforeFunction(pointer::MouseFunction function) override {
    if (function != pointer::MouseFunction::kReleaseInfo) return;
    ++polls;
    for (const auto& [at, b] : releases) {
      if (at == polls) Release(b);
    }
  }
};

TEST_F(PointerTest, WaitReleaseReturnsOnThePollAfterTheLastButtonGoesUp) {
  struct Case {
    std::string name;
    std::vector<pc::Button> held;
    std::vector<std::pair<int, pc::Button>> releases;
    int polls;
  };
  const std::vector<Case> cases = {
      {"nothing held", {}, {}, 1},
      {"left up at the third poll", {pc::Button::kLeft}, {{3, pc::Button::kLeft}}, 3},
      {"chord, right up last",
       {pc::Button::kLeft, pc::Button::kRight},
       {{2, pc::Button::kLeft}, {5, pc::Button::kRight}},
       5},
      {"middle up at the second poll", {pc::Button::kMiddle}, {{2, pc::Button::kMiddle}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleasingDriver driver;
    for (const pc::Button b : c.held) driver.Press(b);
    driver.releases = c.releases;
    RecordingHandler recorder(&driver);
    pointer::SetMouseVector(&recorder);
    pointer::PointerWaitRelease();
    EXPECT_EQ(recorder.calls.size(), static_cast<size_t>(c.polls));
    for (const DriverCall& call : recorder.calls) EXPECT_EQ(call.in.ax, 6);
    EXPECT_EQ(driver.ButtonStatus(), 0);
  }
}

// Stamps the words no driver function here writes, so that a test can see
// which block the next call of a set came from.
class StampingHandler : public pointer::InterruptHandler {
 public:
  void Interrupt(Registers& regs) override {
    seen.push_back(regs);
    driver.Interrupt(regs);
    ++stamp;
    regs.bp = regs.si = regs.di = regs.ds = regs.es = stamp;
    regs.flags = static_cast<uint16_t>(0xF000 | stamp);
  }
  pc::MouseDriver driver;
  std::vector<Registers> seen;
  uint16_t stamp = 0;
};

TEST_F(PointerTest, EachSetKeepsItsOwnBlockBetweenCalls) {
  StampingHandler h;
  pointer::SetMouseVector(&h);

  pointer::MouseSetPosition(100, 200);  // set A: detection, function 4 (stamps 1, 2)
  pointer::PointerShow();               // set B (stamp 3)
  const Registers& b_first = h.seen.back();
  EXPECT_EQ(b_first.bp, 0);  // nothing of set A's calls
  EXPECT_EQ(b_first.cx, 0);
  EXPECT_EQ(b_first.dx, 0);

  // Set A's next detection finds what its own previous call left: CX and
  // DX of function 4, and the words written back after it.
  pointer::MouseShowCursor();  // stamps 4, 5
  const Registers& a_detect = h.seen[3];
  EXPECT_EQ(a_detect.ax, 3);
  EXPECT_EQ(a_detect.bx, kMark);
  EXPECT_EQ(a_detect.cx, 100);
  EXPECT_EQ(a_detect.dx, 200);
  EXPECT_EQ(a_detect.bp, 2);
  EXPECT_EQ(a_detect.es, 2);

  uint8_t button = 0;
  uint16_t count = 0;
  int16_t x = 0, y = 0;
  pointer::PointerPressInfo(button, count, x, y);  // stamp 6
  EXPECT_EQ(h.seen.back().bp, 3);
  EXPECT_EQ(h.seen.back().si, 3);

  // All ten words are written back, the flags too.
  EXPECT_EQ(pointer::PointerServiceRegisters().di, 6);
  EXPECT_EQ(pointer::PointerServiceRegisters().flags, 0xF006);
  EXPECT_EQ(pointer::MouseServices().regs.flags, 0xF005);
}

TEST(Int33, LoadsNineWordsAndWritesAllTenBack) {
  struct Fixed : pointer::InterruptHandler {
    void Interrupt(Registers& regs) override {
      seen = regs;
      regs = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    }
    Registers seen;
  } handler;
  Registers block{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xABCD};

  pointer::SetMouseVector(nullptr);
  EXPECT_FALSE(pointer::MouseVectorPresent());
  pointer::Int33(block);  // a zero vector: nothing happens
  EXPECT_EQ(block.ax, 1);
  EXPECT_EQ(block.flags, 0xABCD);

  pointer::SetMouseVector(&handler);
  EXPECT_TRUE(pointer::MouseVectorPresent());
  pointer::Int33(block);
  pointer::SetMouseVector(nullptr);
  const Registers& s = handler.seen;
  EXPECT_EQ(std::vector<int>({s.ax, s.bx, s.cx, s.dx, s.bp, s.si, s.di, s.ds, s.es}),
            std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_NE(s.flags, 0xABCD);  // the block's flags are not loaded
  EXPECT_EQ(std::vector<int>({block.ax, block.bx, block.cx, block.dx, block.bp, block.si, block.di,
                              block.ds, block.es, block.flags}),
            std::vector<int>({11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

}  // namespace
}  // namespace pointer_test
