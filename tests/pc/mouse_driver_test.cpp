// The driver model behind interrupt 33h, called function by function.
#include "pc/mouse_driver.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using pointer::Registers;

Registers Call(pc::MouseDriver& d, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Registers r{ax, bx, cx, dx};
  d.Interrupt(r);
  return r;
}

int16_t Signed(uint16_t w) { return static_cast<int16_t>(w); }

TEST(MouseDriver, ResetAnswersAndStartsAfresh) {
  pc::MouseDriver d;
  Call(d, 7, 0, 100, 200);
  Call(d, 8, 0, 50, 60);
  d.MoveTo(150, 55);
  d.Press(pc::Button::kLeft);
  d.Press(pc::Button::kRight);
  d.Release(pc::Button::kRight);
  Call(d, 1);
  Call(d, 2);
  Call(d, 2);

  const Registers r = Call(d, 0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 3);
  const pc::DriverState& s = d.state();
  EXPECT_EQ(s.x, 320);
  EXPECT_EQ(s.y, 240);
  EXPECT_EQ(s.min_x, 0);
  EXPECT_EQ(s.max_x, 639);
  EXPECT_EQ(s.min_y, 0);
  EXPECT_EQ(s.max_y, 479);
  EXPECT_EQ(s.visibility, -1);
  EXPECT_FALSE(d.PointerVisible());
  // The left button is still held; nothing counted before the reset remains.
  EXPECT_EQ(d.ButtonStatus(), 1);
  EXPECT_EQ(Call(d, 5, 0).bx, 0);
  EXPECT_EQ(Call(d, 6, 1).bx, 0);
  // The whole screen is reachable again.
  d.MoveTo(-5, 1000);
  EXPECT_EQ(Call(d, 3).cx, 0);
  EXPECT_EQ(Call(d, 3).dx, 479);
}

// Function 3 answers the buttons held, a bit each, with the position.
TEST(MouseDriver, PositionAnswersTheButtonsHeld) {
  struct Case {
    std::vector<pc::Button> pressed, released;
    uint16_t status;
  };
  const std::vector<Case> cases = {
      {{}, {}, 0},
      {{pc::Button::kLeft}, {}, 1},
      {{pc::Button::kRight}, {}, 2},
      {{pc::Button::kMiddle}, {}, 4},
      {{pc::Button::kLeft, pc::Button::kRight, pc::Button::kMiddle}, {pc::Button::kRight}, 5},
  };
  for (const Case& c : cases) {
    pc::MouseDriver d;
    Call(d, 0);
    d.MoveTo(123, 45);
    for (const pc::Button b : c.pressed) d.Press(b);
    for (const pc::Button b : c.released) d.Release(b);
    const Registers r = Call(d, 3);
    EXPECT_EQ(r.bx, c.status);
    EXPECT_EQ(r.cx, 123);
    EXPECT_EQ(r.dx, 45);
  }
}

TEST(MouseDriver, VisibilityCounterNeverAboveZeroNoLowerLimit) {
  pc::MouseDriver d;
  const std::vector<std::pair<int, int>> steps = {
      {0, -1}, {1, 0}, {1, 0}, {2, -1}, {2, -2}, {2, -3}, {1, -2},
      {1, -1}, {1, 0}, {1, 0}, {2, -1}, {0, -1}, {1, 0},  {0, -1},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    Call(d, static_cast<uint16_t>(steps[i].first));
    EXPECT_EQ(d.state().visibility, steps[i].second) << "step " << i;
    EXPECT_EQ(d.PointerVisible(), steps[i].second == 0) << "step " << i;
  }
}

TEST(MouseDriver, RangesAreInclusiveWithBothEndsReachable) {
  struct Case {
    std::string name;
    int16_t x1, x2, y1, y2;          // as given to functions 7 and 8
    int16_t lo_x, hi_x, lo_y, hi_y;  // what the pointer can reach
  };
  const std::vector<Case> cases = {
      {"workbench", 26, 614, 1, 394, 26, 614, 1, 394},
      {"keypad", 210, 430, 130, 270, 210, 430, 130, 270},
      {"one pixel", 300, 300, 200, 200, 300, 300, 200, 200},
      {"upside down, swapped", 614, 26, 394, 1, 26, 614, 1, 394},
      {"beyond the screen", -50, 700, -1, 32767, 0, 639, 0, 479},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::MouseDriver d;
    Call(d, 0);
    using Point = std::pair<int, int>;
    auto position = [&d] {
      const Registers r = Call(d, 3);
      return Point(Signed(r.cx), Signed(r.dx));
    };
    // Each range takes the pointer in as it is set, the other not yet given.
    Call(d, 7, 0, static_cast<uint16_t>(c.x1), static_cast<uint16_t>(c.x2));
    EXPECT_GE(position().first, c.lo_x);
    EXPECT_LE(position().first, c.hi_x);
    Call(d, 8, 0, static_cast<uint16_t>(c.y1), static_cast<uint16_t>(c.y2));
    // The pointer is inside at once, wherever it was.
    EXPECT_GE(position().first, c.lo_x);
    EXPECT_LE(position().first, c.hi_x);
    EXPECT_GE(position().second, c.lo_y);
    EXPECT_LE(position().second, c.hi_y);

    d.MoveTo(-30000, -30000);
    EXPECT_EQ(position(), Point(c.lo_x, c.lo_y));
    d.MoveTo(30000, 30000);
    EXPECT_EQ(position(), Point(c.hi_x, c.hi_y));
    d.MoveTo(c.lo_x, c.hi_y);
    EXPECT_EQ(position(), Point(c.lo_x, c.hi_y));
    // Function 4 is held to the range as well.
    Call(d, 4, 0, static_cast<uint16_t>(c.hi_x + 1), static_cast<uint16_t>(c.lo_y - 1));
    EXPECT_EQ(position(), Point(c.hi_x, c.lo_y));
  }
}

TEST(MouseDriver, CountsArePerButtonAndPerKindAndStartAgainWhenRead) {
  pc::MouseDriver d;
  Call(d, 0);
  d.MoveTo(10, 20);
  d.Press(pc::Button::kLeft);
  d.MoveTo(11, 21);
  d.Release(pc::Button::kLeft);
  d.MoveTo(12, 22);
  d.Press(pc::Button::kLeft);
  d.MoveTo(40, 50);
  d.Press(pc::Button::kRight);

  Registers r = Call(d, 5, 0);
  EXPECT_EQ(r.ax, 3);  // status now: left and right held
  EXPECT_EQ(r.bx, 2);
  EXPECT_EQ(r.cx, 12);
  EXPECT_EQ(r.dx, 22);
  r = Call(d, 5, 0);  // counted afresh since; the last press stays
  EXPECT_EQ(r.bx, 0);
  EXPECT_EQ(r.cx, 12);
  EXPECT_EQ(r.dx, 22);
  r = Call(d, 6, 0);  // releases are counted apart from presses
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 11);
  EXPECT_EQ(r.dx, 21);
  r = Call(d, 5, 1);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 40);
  EXPECT_EQ(r.dx, 50);
  r = Call(d, 5, 2);
  EXPECT_EQ(r.bx, 0);
}

TEST(MouseDriver, NoSuchButtonAnswersStatusAndNothingCounted) {
  pc::MouseDriver d;
  Call(d, 0);
  d.MoveTo(70, 80);
  d.Press(pc::Button::kLeft);
  for (const uint16_t button : std::initializer_list<uint16_t>{3, 255, 256, 0x8000, 0xFFFF}) {
    for (const uint16_t function : std::initializer_list<uint16_t>{5, 6}) {
      const Registers r = Call(d, function, button);
      EXPECT_EQ(r.ax, 1) << button;
      EXPECT_EQ(r.bx, 0) << button;
      EXPECT_EQ(r.cx, 70) << button;
      EXPECT_EQ(r.dx, 80) << button;
    }
  }
  EXPECT_EQ(Call(d, 5, 0).bx, 1);  // the real button's count is untouched
}

TEST(MouseDriver, UnknownFunctionsLeaveTheRegistersAlone) {
  pc::MouseDriver d;
  for (const uint16_t function : std::initializer_list<uint16_t>{9, 0x21, 0xFFFF}) {
    Registers r{function, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    d.Interrupt(r);
    EXPECT_EQ(r.ax, function);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.cx, 3);
    EXPECT_EQ(r.dx, 4);
  }
}

// What a host driver sees of the calls: every function announced before
// it is answered, so that events taken then are in the answer.
class HookedDriver : public pc::MouseDriver {
 public:
  std::vector<int> before;
  int positions_set = 0;
  int visibility_changes = 0;

 protected:
  void BeforeFunction(pointer::MouseFunction function) override {
    before.push_back(pointer::FunctionNumber(function));
    if (function == pointer::MouseFunction::kPressInfo) {
      MoveTo(77, 88);
      Press(pc::Button::kLeft);
    }
  }
  void OnPositionSet() override { ++positions_set; }
  void OnVisibilityChanged() override { ++visibility_changes; }
};

TEST(MouseDriver, HooksLetAHostFeedEventsBeforeTheAnswer) {
  HookedDriver d;
  Call(d, 0);           // counter -1 as it was: no change
  Call(d, 1);           // -1 -> 0
  Call(d, 1);           // stays 0
  Call(d, 4, 0, 5, 6);  // set by the program
  Call(d, 7, 0, 10, 20);
  const Registers r = Call(d, 5, 0);
  EXPECT_EQ(r.ax, 1);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 20);  // the event's move was held to the range
  EXPECT_EQ(r.dx, 88);
  Call(d, 2);  // 0 -> -1
  Call(d, 1);  // -1 -> 0
  Call(d, 0);  // 0 -> -1

  EXPECT_EQ(d.before, (std::vector<int>{0, 1, 1, 4, 7, 5, 2, 1, 0}));
  EXPECT_EQ(d.positions_set, 1);
  EXPECT_EQ(d.visibility_changes, 4);
}

}  // namespace
