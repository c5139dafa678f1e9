// The keypad: what a sequence of clicks enters in either variant, where the
// keys react, and the panel as drawn.
#include "app/keypad_dialog.h"

#include <gtest/gtest.h>

#include "field/charge_table.h"
#include "field/construction.h"
#include "field/field_state.h"
#include "tests/app/flows.h"
#include "tests/app/session.h"

namespace {

using namespace apptest;

enum class Variant { kCharge, kPotential };

constexpr int kKeypadWindowBottom = 270;

// Centres of the keys and areas.
const Action kClr = Click(370, 150);
const Action kMinus = Click(232, 262), kZero = Click(261, 262), kPlus = Click(289, 262);
Action Digit(int d) {
  constexpr int xs[] = {232, 261, 289}, ys[] = {190, 214, 238};
  return Click(xs[(d - 1) % 3], ys[(d - 1) / 3]);
}

struct EntryCase {
  const char* name;
  Variant variant;
  std::vector<Action> clicks;  // before the final OK
  int16_t want;
};

// Runs the variant's dialog with the clicks and OK, and stops the session
// at the first driver call after the dialog returned.
int16_t Enter(Variant variant, const std::vector<Action>& clicks) {
  std::vector<Action> script{variant == Variant::kCharge ? Click(300, 300)
                                                         : Click(kBuildX, kToolbarY)};
  script.insert(script.end(), clicks.begin(), clicks.end());
  script.push_back(kOk);
  RunSession(script, End::kAtNextCall);
  return variant == Variant::kCharge ? field::State().ChargeTable.value[field::State().NextSlot]
                                     : field::State().TargetPotential;
}

class KeypadEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(KeypadEntry, ClicksGiveTheValue) {
  const EntryCase& c = GetParam();
  EXPECT_EQ(Enter(c.variant, c.clicks), c.want);
}

const EntryCase kEntryCases[] = {
    {"ChargeOkAtOnce", Variant::kCharge, {}, 30},
    {"PotentialOkAtOnce", Variant::kPotential, {}, 100},
    {"DigitsBeforeClearDoNothing", Variant::kCharge, {Digit(1), Digit(2), kZero}, 30},
    {"PotentialDigitsBeforeClearDoNothing", Variant::kPotential, {Digit(1), kZero}, 100},
    {"ChargeTwoDigits", Variant::kCharge, {kClr, Digit(1), Digit(2), Digit(3)}, 12},
    {"PotentialThreeDigits", Variant::kPotential, {kClr, Digit(1), Digit(2), Digit(3)}, 123},
    {"PotentialFourthDigitIgnored",
     Variant::kPotential,
     {kClr, Digit(1), Digit(2), Digit(3), Digit(4)},
     123},
    {"LeadingZerosUseNoPosition", Variant::kCharge, {kClr, kZero, kZero, Digit(5), Digit(7)}, 57},
    {"InnerZeroUsesAPosition", Variant::kCharge, {kClr, Digit(5), kZero, Digit(7)}, 50},
    // The leading zero uses no position, 9 and the two zeros the three left; 7 is one too many.
    {"ZerosAfterADigitFillThePositions",
     Variant::kPotential,
     {kClr, kZero, Digit(9), kZero, kZero, Digit(7), kMinus, kPlus, kMinus},
     -900},
    {"DigitAfterMinusGoesOnTheSignedValue",
     Variant::kPotential,
     {kClr, Digit(2), kMinus, Digit(5)},
     -15},
    {"MinusOnDefault", Variant::kCharge, {kMinus}, -30},
    {"MinusThenPlus", Variant::kPotential, {kMinus, kPlus}, 100},
    {"PlusOnPositiveStays", Variant::kCharge, {kPlus}, 30},
    {"MinusOnZeroStays", Variant::kCharge, {kClr, kMinus}, 0},
    {"MinusTwiceStaysNegative", Variant::kCharge, {kMinus, kMinus}, -30},
    {"ClearThenOkGivesZero", Variant::kPotential, {kClr}, 0},
    {"ClearAgainResetsTheCount", Variant::kCharge, {kClr, Digit(9), kClr, Digit(1), Digit(2)}, 12},
    {"ThreeFromTheGap275", Variant::kCharge, {kClr, Click(275, 190)}, 3},
    {"ThreeFromTheGap276", Variant::kCharge, {kClr, Click(276, 190)}, 3},
    {"ThreeFromItsLeftEdge", Variant::kCharge, {kClr, Click(277, 190)}, 3},
    {"TwoRightEdgeIsInert", Variant::kCharge, {kClr, Click(274, 190)}, 0},
    {"KeyTopEdgeIsInert", Variant::kCharge, {kClr, Click(232, 180)}, 0},
    {"KeyBottomEdgeIsInert", Variant::kCharge, {kClr, Click(232, 200)}, 0},
    {"SixLeftEdgeIsInert", Variant::kCharge, {kClr, Click(277, 214)}, 0},
    {"ClearBoxOutlineIsInert", Variant::kCharge, {Click(320, 150), Digit(4)}, 30},
    {"BlankBoxDoesNothing", Variant::kCharge, {kClr, Click(370, 190), Digit(4)}, 4},
    {"OkLowerInteriorDoesNotEnd", Variant::kCharge, {Click(370, 265), kClr, Digit(7)}, 7},
    {"OkBottomRowReachableButInert", Variant::kCharge, {Click(370, 270), kClr, Digit(8)}, 8},
    {"RowAboveOkAreaDoesNotEnd", Variant::kCharge, {Click(370, 240), kClr, Digit(6)}, 6},
    {"OkAreaLeftEdgeDoesNotEnd", Variant::kCharge, {Click(320, 245), kClr, Digit(6)}, 6},
    {"RightButtonIgnored", Variant::kCharge, {kClr, Click(232, 190, kRight), Digit(4)}, 4},
    // The left button's last press is still on the "1", where a right click must not act.
    {"RightButtonAfterADigitIgnored",
     Variant::kCharge,
     {kClr, Digit(1), Click(300, 200, kRight)},
     1},
    {"ActsWherePressedNotWhereReleased",
     Variant::kCharge,
     {kClr, ClickReleasedAt(232, 190, 289, 238, kLeft)},
     1},
    {"ChordIgnored", Variant::kPotential, {kClr, Click(232, 190, kBoth), Digit(4)}, 4},
    {"MovesIgnored", Variant::kCharge, {kClr, MoveTo(232, 190), Digit(4)}, 4},
};

INSTANTIATE_TEST_SUITE_P(Clicks, KeypadEntry, testing::ValuesIn(kEntryCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The areas where the keys and the clear box react, each probed on its
// four edges and one pixel inside them. A probe shows whether it reacted by
// the value the dialog then returns.
struct KeyArea {
  const char* name;
  int x1, y1, x2, y2;            // tested strictly
  std::vector<Action> before;    // after the dialog opens
  std::vector<Action> after;     // after the probe
  int16_t reacted, not_reacted;  // the value returned
};

const KeyArea kKeyAreas[] = {
    {"One", 220, 180, 245, 200, {kClr}, {}, 1, 0},
    {"Two", 249, 180, 274, 200, {kClr}, {}, 2, 0},
    {"Three", 274, 180, 302, 200, {kClr}, {}, 3, 0},
    {"Four", 220, 204, 245, 224, {kClr}, {}, 4, 0},
    {"Five", 249, 204, 274, 224, {kClr}, {}, 5, 0},
    {"Six", 277, 204, 302, 224, {kClr}, {}, 6, 0},
    {"Seven", 220, 228, 245, 248, {kClr}, {}, 7, 0},
    {"Eight", 249, 228, 274, 248, {kClr}, {}, 8, 0},
    {"Nine", 277, 228, 302, 248, {kClr}, {}, 9, 0},
    {"Minus", 220, 252, 245, 272, {}, {}, -30, 30},
    {"Zero", 249, 252, 274, 272, {kClr, Digit(1)}, {}, 10, 1},
    {"Plus", 277, 252, 302, 272, {kMinus}, {}, 30, -30},
    {"Clear", 320, 140, 420, 160, {}, {Digit(4)}, 4, 30},
};

struct EdgeProbe {
  std::string name;
  const KeyArea* area;
  int x, y;
  bool reacts;
};

std::vector<EdgeProbe> EdgeProbes() {
  std::vector<EdgeProbe> probes;
  for (const KeyArea& a : kKeyAreas) {
    const int xm = (a.x1 + a.x2) / 2, ym = (a.y1 + a.y2) / 2;
    const std::string n = a.name;
    probes.push_back({n + "LeftEdge", &a, a.x1, ym, false});
    probes.push_back({n + "LeftInside", &a, a.x1 + 1, ym, true});
    probes.push_back({n + "RightInside", &a, a.x2 - 1, ym, true});
    probes.push_back({n + "RightEdge", &a, a.x2, ym, false});
    probes.push_back({n + "TopEdge", &a, xm, a.y1, false});
    probes.push_back({n + "TopInside", &a, xm, a.y1 + 1, true});
    // The lowest keys' bottom rows lie below the pointer window.
    if (a.y2 <= kKeypadWindowBottom) {
      probes.push_back({n + "BottomInside", &a, xm, a.y2 - 1, true});
      probes.push_back({n + "BottomEdge", &a, xm, a.y2, false});
    }
  }
  return probes;
}

class KeypadEdge : public testing::TestWithParam<EdgeProbe> {};

TEST_P(KeypadEdge, ReactsStrictlyInside) {
  const EdgeProbe& p = GetParam();
  std::vector<Action> clicks = p.area->before;
  clicks.push_back(Click(p.x, p.y));
  clicks.insert(clicks.end(), p.area->after.begin(), p.area->after.end());
  EXPECT_EQ(Enter(Variant::kCharge, clicks), p.reacts ? p.area->reacted : p.area->not_reacted)
      << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(Areas, KeypadEdge, testing::ValuesIn(EdgeProbes()),
                         [](const auto& param_info) { return param_info.param.name; });

struct OkCase {
  int x, y;
};
class KeypadOk : public testing::TestWithParam<OkCase> {};

// Each of these ends the dialog at once, whatever comes after.
TEST_P(KeypadOk, ClickEndsTheDialog) {
  const OkCase c = GetParam();
  const Session s = RunSession({Click(300, 300), Click(c.x, c.y)}, End::kAtNextCall);
  EXPECT_EQ(s.functions().back(), 3) << "the dialog did not return";
  EXPECT_EQ(field::State().ChargeTable.value[1], 30);
}

INSTANTIATE_TEST_SUITE_P(Area, KeypadOk,
                         testing::Values(OkCase{370, 245}, OkCase{370, 241}, OkCase{370, 250},
                                         OkCase{370, 259}, OkCase{321, 245}, OkCase{419, 259}));
INSTANTIATE_TEST_SUITE_P(Edges, KeypadOk, testing::Values(OkCase{419, 245}, OkCase{321, 259}));

// Clicks just outside the OK area leave the dialog open.
TEST(Keypad, OkAreaEdgesDoNotEnd) {
  for (const Action& outside :
       {Click(420, 245), Click(370, 260), Click(320, 259), Click(419, 240)}) {
    EXPECT_EQ(Enter(Variant::kCharge, {outside, kClr, Digit(6)}), 6)
        << outside.x << "," << outside.y;
  }
}

TEST(Keypad, PointerStartsOnOkAndStaysInThePanel) {
  // The far corner of the lowest keys' areas lies outside the window.
  const Session s = RunSession({Click(300, 300), Snap(MoveTo(0, 479))});
  EXPECT_EQ(s.driver.x, 210);
  EXPECT_EQ(s.driver.y, 270);
  const Session start = RunSession({Click(300, 300)});  // ends at the dialog's first poll
  EXPECT_EQ(start.driver.x, 366);
  EXPECT_EQ(start.driver.y, 256);
}

TEST(Keypad, PointerReachesTheWindowsTopRightCorner) {
  const Session s = RunSession({Click(300, 300), Snap(MoveTo(639, 0))});
  EXPECT_EQ(s.driver.x, 430);
  EXPECT_EQ(s.driver.y, 130);
}

// The panel from its layout table, drawn with the graphics operations on a
// black screen; the texts converted by iconv.
gfx::Framebuffer ReferencePanel(Variant variant, const char* value) {
  return RenderScratch([&] {
    auto bar = [](int x1, int y1, int x2, int y2, int c) {
      gfx::SetFillStyle(1, c);
      gfx::Bar(x1, y1, x2, y2);
    };
    bar(200, 120, 440, 290, 9);
    bar(205, 125, 435, 285, 8);
    bar(210, 130, 430, 280, 7);
    gfx::SetColor(8);
    gfx::Rectangle(220, 140, 300, 160);
    gfx::Rectangle(320, 140, 420, 160);
    gfx::OutTextXY(340, 146, ToCp866("ОЧИСТИТЬ"));
    gfx::Rectangle(320, 180, 420, 200);
    gfx::Rectangle(320, 250, 420, 270);
    gfx::OutTextXY(362, 256, "OK");
    gfx::OutTextXY(252, 146, value);
    const int xs[] = {220, 249, 277}, ys[] = {180, 204, 228, 252};
    const char* labels[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"-", "0", "+"}};
    for (int r = 0; r < 4; ++r) {
      for (int col = 0; col < 3; ++col) {
        gfx::Rectangle(xs[col], ys[r], xs[col] + 25, ys[r] + 20);
        gfx::OutTextXY(xs[col] + 9, ys[r] + 6, labels[r][col]);
      }
    }
    if (variant == Variant::kCharge) {
      gfx::SetColor(7);
      gfx::OutTextXY(250, 430, ToCp866("ВВЕДИТЕ ЗАРЯД"));
    } else {
      gfx::OutTextXY(230, 430, ToCp866("ВВЕДИТЕ ПОТЕНЦИАЛ"));
    }
  });
}

TEST(Keypad, PanelAsDrawnInBothVariants) {
  for (Variant v : {Variant::kCharge, Variant::kPotential}) {
    const bool charge = v == Variant::kCharge;
    const gfx::Framebuffer want = ReferencePanel(v, charge ? "30" : "100");
    const gfx::Framebuffer changed = ReferencePanel(v, "-7");
    const Session s = RunSession({charge ? Click(300, 300) : Click(kBuildX, kToolbarY), Snap(kClr),
                                  Digit(7), kMinus, Snap(kOk)});
    ASSERT_EQ(s.snapshots.size(), 2u);
    auto diff = FirstDifference(*s.snapshots[0], want, 200, 120, 440, 290);
    EXPECT_FALSE(diff) << (charge ? "charge " : "potential ") << *diff;
    diff = FirstDifference(*s.snapshots[0], want, 201, 420, 639, 445);
    EXPECT_FALSE(diff) << "prompt: " << *diff;
    diff = FirstDifference(*s.snapshots[1], changed, 200, 120, 440, 290);
    EXPECT_FALSE(diff) << "after -7: " << *diff;
  }
}

// The widest value, -999, fills the readout to x 283; the clear that follows
// must wipe all of it.
TEST(Keypad, ReadoutShowsTheWidestValueAndWipesIt) {
  const Session s = RunSession({Click(kBuildX, kToolbarY), kClr, Digit(9), Digit(9), Digit(9),
                                kMinus, Snap(kClr), Snap(kOk)});
  ASSERT_EQ(s.snapshots.size(), 2u);
  auto diff = FirstDifference(*s.snapshots[0], ReferencePanel(Variant::kPotential, "-999"), 200,
                              120, 440, 290);
  EXPECT_FALSE(diff) << "-999: " << *diff;
  diff = FirstDifference(*s.snapshots[1], ReferencePanel(Variant::kPotential, "0"), 200, 120, 440,
                         290);
  EXPECT_FALSE(diff) << "cleared: " << *diff;
}

// Idle polls, and a clear of a value that is already 0, draw nothing: the
// graphics state, with its count of drawing operations, stands still.
TEST(Keypad, DrawsOnlyWhenTheValueChanges) {
  const Session s = RunSession({Click(kBuildX, kToolbarY), kClr, Snap(MoveTo(300, 200)), Snap(kClr),
                                Snap(Digit(1)), Snap(kOk)});
  ASSERT_EQ(s.states.size(), 4u);
  EXPECT_TRUE(s.states[0]->graphics == s.states[1]->graphics) << "drew while idle";
  EXPECT_TRUE(s.states[1]->graphics == s.states[2]->graphics) << "drew for a clear of 0";
  EXPECT_FALSE(s.states[2]->graphics == s.states[3]->graphics) << "the digit drew nothing";
}

}  // namespace
