// Whole sessions through the main loop: the dispatch, the flows' driver
// calls and visibility counter, the readout, the charge limit.
#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <array>

#include "app/app_state.h"
#include "app/keypad_dialog.h"
#include "app/program.h"
#include "field/charge_table.h"
#include "field/construction.h"
#include "field/field_state.h"
#include "gfx/null_display.h"
#include "pointer/int33.h"
#include "pointer/pointer_state.h"
#include "tests/app/flows.h"
#include "tests/app/session.h"

namespace {

using namespace apptest;
using Outcome = Session::Outcome;

struct DispatchCase {
  const char* name;
  Action click;
  Seq after;  // the calls after the click's cycle, to the next poll
  int16_t next_slot = 1;
};

const Seq kNothing = kGetPos + kPoll;
const Seq kTaskOpens = kPoll;
const Seq kPotentialDialogOpens = kHideB + kKeypadOpen + kPoll;
const Seq kChargeDialogOpens = kHideB + kShowB + kHideB + kKeypadOpen + kPoll;
const Seq kCleared = kWindow + kShowB + kGetPos + kPoll;

class Dispatch : public testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, ClickSelectsItsFlowOrNothing) {
  const DispatchCase& c = GetParam();
  const Session s = RunSession({c.click});
  ASSERT_EQ(s.outcome, Outcome::kScriptUsedUp);
  EXPECT_EQ(s.functions(), kSetUp + kClickCycle + c.after);
  EXPECT_EQ(field::State().NextSlot, c.next_slot);
}

const DispatchCase kDispatchCases[] = {
    {"TaskBarLeftColumns", Click(375, 15), kNothing},
    {"TaskGapRightOfBar", Click(466, 15), kTaskOpens},
    {"TaskLastColumn", Click(468, 15), kTaskOpens},
    {"TaskPastArea", Click(469, 15), kNothing},
    {"BuildBarLeftColumns", Click(227, 15), kNothing},
    {"BuildGapRightOfBar", Click(358, 15), kPotentialDialogOpens},
    {"ClearBarLeftColumns", Click(91, 15), kNothing},
    {"ClearFromColumn92", Click(92, 15), kCleared},
    {"ClearBarRightEdge", Click(209, 15), kNothing},
    {"ExitBarRightEdge", Click(72, 15), kNothing},
    {"DemoBarLeftEdge", Click(479, 15), kNothing},
    {"DemoLoadsAndBuilds", Click(480, 15), kPotentialDialogOpens, 11},
    {"ToolbarBottomRow", Click(kBuildX, 30), kNothing},
    {"ToolbarTopRowReachable", Click(kBuildX, 1), kPotentialDialogOpens},
    {"BandUnderToolbar", Click(300, 38), kNothing},
    {"Row45", Click(300, 45), kNothing},
    {"Row46Places", Click(300, 46), kChargeDialogOpens},
    {"RightOnToolbar", Click(kBuildX, 15, kRight), kNothing},
    {"ChordOnToolbar", Click(kBuildX, 15, kBoth), kNothing},
    {"MiddleOnToolbar", Click(kClearX, 15, 4), kNothing},
    {"RightAwayFromCharges", Click(300, 300, kRight), kNothing},
    {"ChordOnField", Click(300, 300, kBoth), kNothing},
    {"MiddleOnField", Click(300, 300, 4), kNothing},
};

INSTANTIATE_TEST_SUITE_P(Areas, Dispatch, testing::ValuesIn(kDispatchCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Each button's area one pixel inside and on each edge that the pointer
// can reach (rows 1..29; the exit button's left and the demonstration
// button's right edge lie outside the pointer window).
const DispatchCase kEdgeCases[] = {
    {"TaskFromColumn379", Click(379, 15), kTaskOpens},
    {"TaskColumn378", Click(378, 15), kNothing},
    {"TaskTopRow", Click(kTaskX, 1), kTaskOpens},
    {"TaskRow29", Click(kTaskX, 29), kTaskOpens},
    {"TaskBottomRow", Click(kTaskX, 30), kNothing},
    {"BuildFromColumn229", Click(229, 15), kPotentialDialogOpens},
    {"BuildColumn228", Click(228, 15), kNothing},
    {"BuildColumn359", Click(359, 15), kNothing},
    {"BuildRow29", Click(kBuildX, 29), kPotentialDialogOpens},
    {"ClearColumn208", Click(208, 15), kCleared},
    {"ClearTopRow", Click(kClearX, 1), kCleared},
    {"ClearRow29", Click(kClearX, 29), kCleared},
    {"ClearBottomRow", Click(kClearX, 30), kNothing},
    {"DemoTopRow", Click(kDemoX, 1), kPotentialDialogOpens, 11},
    {"DemoRow29", Click(kDemoX, 29), kPotentialDialogOpens, 11},
    {"DemoBottomRow", Click(kDemoX, 30), kNothing},
    {"DemoRightmostReachable", Click(614, 15), kPotentialDialogOpens, 11},
    {"ExitBottomRow", Click(kExitX, 30), kNothing},
};

INSTANTIATE_TEST_SUITE_P(Edges, Dispatch, testing::ValuesIn(kEdgeCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(MainLoop, ExitReactsOnItsWholeReachableArea) {
  for (const Action& click : {Click(71, 15), Click(26, 15), Click(kExitX, 1), Click(kExitX, 29)}) {
    const Session s = RunSession({click});
    EXPECT_EQ(s.outcome, Outcome::kShutdown) << click.x << "," << click.y;
    EXPECT_EQ(s.functions(), kSetUp + kClickCycle);
  }
}

TEST(MainLoop, SetUpConfinesAndShowsThePointer) {
  const Session s = RunSession({});
  EXPECT_EQ(s.functions(), kSetUp + kGetPos + kPoll);
  EXPECT_EQ(s.driver.min_x, 26);
  EXPECT_EQ(s.driver.max_x, 614);
  EXPECT_EQ(s.driver.min_y, 1);
  EXPECT_EQ(s.driver.max_y, 394);
  EXPECT_EQ(s.driver.visibility, 0);
  EXPECT_EQ(gfx::State().colour, gfx::kLightCyan);
}

TEST(MainLoop, ExitEndsAtOnceWithCodeZero) {
  const Session s = RunSession({Click(kExitX, kToolbarY)});
  EXPECT_EQ(s.outcome, Outcome::kShutdown);
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.functions(), kSetUp + kClickCycle);
  EXPECT_FALSE(gfx::State().initialised) << "graphics mode was not left";
}

// The visibility counter after each show and hide of a session.
std::vector<int> VisibilityAtShowsAndHides(const Session& s) {
  std::vector<int> v;
  for (const DriverCall& c : s.calls) {
    if (c.function == 1 || c.function == 2) v.push_back(c.visibility);
  }
  return v;
}

struct FlowCase {
  const char* name;
  std::vector<Action> script;
  Seq calls;                    // after the set-up and the flow's own click cycle
  std::vector<int> visibility;  // after the set-up's show
};

class Flow : public testing::TestWithParam<FlowCase> {};

TEST_P(Flow, DriverCallsAndVisibility) {
  const FlowCase& c = GetParam();
  const Session s = RunSession(c.script);
  EXPECT_EQ(s.functions(), kSetUp + c.calls + kGetPos + kPoll);
  std::vector<int> want{0};
  want.insert(want.end(), c.visibility.begin(), c.visibility.end());
  EXPECT_EQ(VisibilityAtShowsAndHides(s), want);
  // Every flow returns to a visible pointer confined to the workbench, with
  // set A's note that it has shown the pointer standing.
  EXPECT_EQ(s.driver.visibility, 0);
  EXPECT_EQ((std::array<int, 4>{s.driver.min_x, s.driver.min_y, s.driver.max_x, s.driver.max_y}),
            (std::array<int, 4>{26, 1, 614, 394}));
  EXPECT_TRUE(pointer::State().set_a.cursor_shown);
}

const Seq kPlacement =
    kClickCycle + kHideB + kShowB + kHideB + kKeypadOpen + kPollClick + kAfterDialog;
const std::vector<int> kPlacementVisibility{-1, 0, -1, 0, -1, 0};

const FlowCase kFlowCases[] = {
    // A cycle with no button held polls once and waits for no release.
    {"MoveOnly", {MoveTo(300, 250)}, kGetPos + kPoll + kGetPos, {}},
    {"Placement", {Click(100, 100), kOk}, kPlacement, kPlacementVisibility},
    // A dialog's poll with no button held waits for no release either.
    {"PlacementWithAMoveOnTheKeypad",
     {Click(100, 100), MoveTo(300, 200), kOk},
     kClickCycle + kHideB + kShowB + kHideB + kKeypadOpen + kPoll + kPollClick + kAfterDialog,
     kPlacementVisibility},
    {"TaskWithAMoveOnTheBox",
     {Click(kTaskX, kToolbarY), MoveTo(300, 200), Click(500, 280)},
     kClickCycle + kPoll + kPollClick + kAfterDialog,
     {-1, 0}},
    {"Deletion",
     {Click(100, 100), kOk, Click(101, 102, kRight)},
     kPlacement + kClickCycle + kAfterDialog,
     {-1, 0, -1, 0, -1, 0, -1, 0}},
    {"Task",
     {Click(kTaskX, kToolbarY), Click(500, 280)},
     kClickCycle + kPollClick + kAfterDialog,
     {-1, 0}},
    {"Clear", {Click(kClearX, kToolbarY)}, kClickCycle + kWindow + kShowB, {0}},
    // The clear's show finds the pointer visible, so the next hide hides it.
    {"ClearThenTask",
     {Click(kClearX, kToolbarY), Click(kTaskX, kToolbarY), Click(500, 280)},
     kClickCycle + kWindow + kShowB + kClickCycle + kPollClick + kAfterDialog,
     {0, -1, 0}},
    {"Build",
     {Click(kBuildX, kToolbarY), kOk},
     kClickCycle + kHideB + kKeypadOpen + kPollClick + kHideA + kHideB + kWindow + kShowB + kShowA,
     {-1, 0, -1, -2, -1, 0}},
};

INSTANTIATE_TEST_SUITE_P(Flows, Flow, testing::ValuesIn(kFlowCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(MainLoop, WindowsAndStartPositionOfAPlacement) {
  const Session s = RunSession({Click(100, 100), kOk});
  std::vector<std::array<int, 3>> got;
  for (const DriverCall& c : s.calls) {
    if (c.function == 4 || c.function == 7 || c.function == 8)
      got.push_back({c.function, c.cx, c.dx});
  }
  const std::vector<std::array<int, 3>> want{{7, 26, 614},  {8, 1, 394},                   // set-up
                                             {7, 210, 430}, {8, 130, 270}, {4, 366, 256},  // keypad
                                             {7, 26, 614},  {8, 1, 394}};  // after it
  EXPECT_EQ(got, want);
}

// The keypad puts the pointer on its OK key, wherever it was, and keeps it
// on the panel: the lowest keys' bottom row, 271, is out of reach.
TEST(MainLoop, KeypadPointerStartsOnOkAndStaysOnThePanel) {
  struct Case {
    const char* name;
    std::vector<Action> script;  // a placement far outside the panel, then a push
    int x, y;
  };
  const Case cases[] = {
      {"opened", {Click(30, 380)}, 366, 256},
      {"pushed down and left", {Click(30, 380), MoveTo(0, 479)}, 210, 270},
      {"pushed up and right", {Click(30, 380), MoveTo(639, 0)}, 430, 130},
  };
  for (const Case& c : cases) {
    const Session s = RunSession(c.script);
    EXPECT_EQ(s.driver.x, c.x) << c.name;
    EXPECT_EQ(s.driver.y, c.y) << c.name;
    EXPECT_EQ(s.driver.visibility, 0) << c.name;
  }
}

TEST(MainLoop, PlacementTakesThePressPosition) {
  const Session s = RunSession({ClickReleasedAt(300, 300, 340, 320, kLeft), kOk});
  ASSERT_EQ(field::State().NextSlot, 2);
  EXPECT_EQ(field::State().ChargeTable.x[1], 300);
  EXPECT_EQ(field::State().ChargeTable.y[1], 300);
  EXPECT_EQ(field::State().ChargeTable.value[1], 30);
}

TEST(MainLoop, DeletionTakesThePositionAfterTheRelease) {
  RunSession({Click(100, 100), kOk, ClickReleasedAt(200, 200, 101, 101, kRight)});
  EXPECT_EQ(field::State().NextSlot, 1) << "released on the charge: deleted";
  RunSession({Click(100, 100), kOk, ClickReleasedAt(100, 100, 200, 200, kRight)});
  EXPECT_EQ(field::State().NextSlot, 2) << "pressed on the charge, released away: kept";
}

TEST(MainLoop, OnlyTheRightButtonAloneDeletes) {
  for (const uint8_t buttons : {kBoth, uint8_t{6}, uint8_t{4}}) {
    RunSession({Click(100, 100), kOk, Click(100, 100, buttons)});
    EXPECT_EQ(field::State().NextSlot, 2) << "buttons " << int{buttons};
  }
}

// The preview of a placement is drawn in light cyan whatever colour the last
// command left current, and emptied to the field's grey, grid lines too. It
// stands where the left button went down, wherever it was released.
TEST(MainLoop, PlacementPreviewIsALightCyanRingWhateverCameBefore) {
  struct Case {
    const char* name;
    std::vector<Action> before;
    Action click = Click(100, 100);
  };
  const Case cases[] = {
      {"at start", {}},
      {"after a clear", {Click(kClearX, kToolbarY)}},
      {"after a build", {Click(kBuildX, kToolbarY), kOk}},
      {"released away from the press", {}, ClickReleasedAt(100, 100, 150, 150, kLeft)},
  };
  const gfx::Framebuffer ring = RenderScratch([] {
    gfx::SetColor(gfx::kWhite);
    gfx::Circle(100, 100, 5);
  });
  for (const Case& c : cases) {
    std::vector<Action> script = c.before;
    script.insert(script.end(), {c.click, Snap(kOk)});
    const Session s = RunSession(script);
    ASSERT_EQ(s.snapshots.size(), 1u) << c.name;
    const gfx::Framebuffer& shown = *s.snapshots[0];
    for (int y = 94; y <= 106; ++y) {
      for (int x = 94; x <= 106; ++x) {
        const int dx = x - 100, dy = y - 100;
        if (ring.At(x, y)) {
          ASSERT_EQ(shown.At(x, y), gfx::kLightCyan) << c.name << " at " << x << "," << y;
        } else if (dx * dx + dy * dy <= 9) {
          ASSERT_EQ(shown.At(x, y), gfx::kLightGrey) << c.name << " at " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(shown.At(100, 130), gfx::kDarkGrey) << c.name << ": the fill left the ring";
    for (int y = 144; y <= 156; ++y) {
      for (int x = 144; x <= 156; ++x)
        ASSERT_NE(shown.At(x, y), gfx::kLightCyan) << c.name << ": a ring at " << x << "," << y;
    }
  }
}

// Each placement's dialog starts from 30 and each build's from 100, whatever
// the one before took.
TEST(MainLoop, EveryDialogStartsFromItsDefault) {
  const Action minus = Click(232, 262);
  struct Case {
    const char* name;
    Action command;
    int16_t (*entered)(const field::FieldState&);  // the value the command's dialog gave
    int16_t first, second;
  };
  const Case cases[] = {
      {"charge", Click(300, 300),
       [](const field::FieldState& m) { return m.ChargeTable.value[m.NextSlot - 1]; }, -30, 30},
      {"potential", Click(kBuildX, kToolbarY),
       [](const field::FieldState& m) { return m.TargetPotential; }, -100, 100},
  };
  for (const Case& c : cases) {
    const Session s = RunSession({c.command, minus, kOk, Snap(c.command), kOk, Snap(MoveTo(0, 0))});
    ASSERT_EQ(s.states.size(), 2u) << c.name;
    EXPECT_EQ(c.entered(s.states[0]->field), c.first) << c.name;
    EXPECT_EQ(c.entered(s.states[1]->field), c.second) << c.name;
  }
}

// A press row is compared as the driver's unsigned word: a row a driver
// reports as negative lies below row 45 and places a charge.
TEST(MainLoop, PressRowComparesUnsigned) {
  // Reports one left click at (300, row), then ends the run at the next poll.
  struct OneClickDriver : pointer::InterruptHandler {
    struct Done {};
    int16_t row = 0;
    int polls = 0;
    void Interrupt(pointer::Registers& r) override {
      switch (r.ax) {
        case 0:
          r.ax = 0xFFFF;
          r.bx = 2;
          break;
        case 3:
          r.bx = 0;
          r.cx = 300;
          r.dx = 200;
          break;
        case 5:
          if (polls++ > 0) throw Done{};
          r.ax = 1;
          r.bx = 1;
          r.cx = 300;
          r.dx = static_cast<uint16_t>(row);
          break;
        case 6:
          r.ax = 0;
          break;
        default:
          break;
      }
    }
  };
  struct Case {
    int16_t row;
    bool places;
  };
  for (const Case c : {Case{-1, true}, Case{-32768, true}, Case{45, false}, Case{46, true}}) {
    app::ResetProgramState();
    gfx::NullDisplay display;
    gfx::SetDisplay(&display);
    OneClickDriver driver;
    driver.row = c.row;
    pointer::SetMouseVector(&driver);
    EXPECT_THROW(app::RunProgram(EQUIPOT_RESOURCE_BUILD_DIR), OneClickDriver::Done);
    pointer::SetMouseVector(nullptr);
    gfx::SetDisplay(nullptr);
    // A placement puts the press into slot 1 before its dialog polls.
    const field::FieldState& m = field::State();
    EXPECT_EQ(m.ChargeTable.value[1] == 30 && m.ChargeTable.y[1] == c.row, c.places) << c.row;
  }
}

TEST(MainLoop, LeftClickOnAChargePlacesAnotherAndRightDeletesTheLater) {
  const Action minus = Click(232, 262);
  RunSession({Click(100, 100), kOk, Click(100, 100), minus, kOk});
  ASSERT_EQ(field::State().NextSlot, 3);
  EXPECT_EQ(field::State().ChargeTable.value[2], -30);
  RunSession({Click(100, 100), kOk, Click(100, 100), minus, kOk, Click(102, 98, kRight)});
  ASSERT_EQ(field::State().NextSlot, 2);
  EXPECT_EQ(field::State().ChargeTable.value[1], 30);
  EXPECT_EQ(field::State().ChargeTable.x[1], 100);
}

TEST(MainLoop, ChargeAtRow46HasItsLabelInTheBand) {
  const gfx::Framebuffer label = RenderText(Font::kBitmap, 300, 31, "30");
  RunSession({Click(300, 46), kOk});
  ASSERT_EQ(field::State().NextSlot, 2);
  int inked = 0;
  for (int y = 28; y <= 40; ++y) {
    for (int x = 296; x <= 320; ++x) {
      if (!label.At(x, y)) continue;
      ++inked;
      EXPECT_EQ(gfx::Screen().At(x, y), gfx::kLightCyan) << x << "," << y;
    }
  }
  EXPECT_GT(inked, 0);
}

TEST(MainLoop, NineteenthConfirmedChargeRepaintsAndEnds) {
  std::vector<Action> script;
  for (int i = 0; i < 19; ++i) {
    script.push_back(Click(40 + 30 * i, 100 + 10 * (i % 2)));
    script.push_back(kOk);
  }
  const Session s = RunSession(script);
  ASSERT_EQ(s.outcome, Outcome::kShutdown) << "the limit did not end the program";
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(field::State().NextSlot, 20);
  // The last placement's own calls end the session: no pointer call after it.
  const Seq tail = kPollClick + kAfterDialog;
  const Seq f = s.functions();
  ASSERT_GE(f.size(), tail.size());
  EXPECT_EQ(Seq(f.end() - static_cast<std::ptrdiff_t>(tail.size()), f.end()), tail);
  // Every glyph drawn, the 19th included.
  for (int i = 0; i < 19; ++i) {
    EXPECT_EQ(gfx::Screen().At(40 + 30 * i, 100 + 10 * (i % 2)), gfx::kLightMagenta) << i + 1;
  }
  EXPECT_FALSE(gfx::State().initialised);
}

TEST(MainLoop, EighteenChargesDoNotEndTheProgram) {
  std::vector<Action> script;
  for (int i = 0; i < 18; ++i) {
    script.push_back(Click(40 + 30 * i, 200));
    script.push_back(kOk);
  }
  const Session s = RunSession(script);
  EXPECT_EQ(s.outcome, Outcome::kScriptUsedUp);
  EXPECT_EQ(field::State().NextSlot, 19);
}

struct ReadoutCase {
  const char* name;
  std::vector<Action> script;  // its last release moves the pointer
  const char* text;
  int colour;
};

class Readout : public testing::TestWithParam<ReadoutCase> {};

// The first readout after a command, in the colour the command left.
TEST_P(Readout, FirstReadoutAfterACommand) {
  const ReadoutCase& c = GetParam();
  const gfx::Framebuffer want = RenderScratch([&] {
    gfx::SetColor(c.colour);
    gfx::OutTextXY(2, 420, c.text);
  });
  std::vector<Action> script = c.script;
  const Action& last = script.back();
  script.push_back(Snap(MoveTo(last.release_x, last.release_y)));
  const Session s = RunSession(script);
  ASSERT_EQ(s.snapshots.size(), 1u);
  // Below the build's progress row at 402, clear of the credits line.
  const auto diff = FirstDifference(*s.snapshots[0], want, 0, 405, 639, 455);
  EXPECT_FALSE(diff) << *diff;
}

const ReadoutCase kReadoutCases[] = {
    // The pointer where the driver's reset put it, read before any command.
    {"AtStart", {MoveTo(320, 240)}, "320,240", gfx::kLightCyan},
    {"PlainMove", {MoveTo(300, 250), MoveTo(300, 250)}, "300,250", gfx::kLightCyan},
    // A move along one axis alone is a move too.
    {"UpOrDownAlone", {MoveTo(320, 250)}, "320,250", gfx::kLightCyan},
    {"SidewaysAlone", {MoveTo(330, 240)}, "330,240", gfx::kLightCyan},
    // The box wipes every pixel of the longest text the window allows.
    {"ShorterAfterLongest", {MoveTo(614, 394), MoveTo(26, 46)}, "26,46", gfx::kLightCyan},
    {"AfterPlacement",
     {Click(100, 100), ClickReleasedAt(kKeypadOkX, kKeypadOkY, 300, 250, kLeft)},
     "300,250",
     gfx::kLightCyan},
    {"AfterClear",
     {ClickReleasedAt(kClearX, kToolbarY, 300, 250, kLeft)},
     "300,250",
     gfx::kLightGrey},
    {"AfterDeletingTheOnlyCharge",
     {Click(100, 100), kOk, ClickReleasedAt(300, 250, 100, 100, kRight)},
     "100,100",
     gfx::kLightGrey},
    {"AfterTaskWithAnEmptyTable",
     {Click(kTaskX, kToolbarY), ClickReleasedAt(500, 280, 300, 250, kLeft)},
     "300,250",
     gfx::kLightGrey},
    // The last lines come back light red with no colour of their own made current.
    {"AfterTaskWithTheLastLines",
     {Click(kDemoX, kToolbarY), kOk, Click(kTaskX, kToolbarY),
      ClickReleasedAt(500, 280, 300, 250, kLeft)},
     "300,250",
     gfx::kLightCyan},
    {"AfterBuild",
     {Click(kBuildX, kToolbarY), ClickReleasedAt(kKeypadOkX, kKeypadOkY, 300, 250, kLeft)},
     "300,250",
     gfx::kRed},
};

INSTANTIATE_TEST_SUITE_P(Colours, Readout, testing::ValuesIn(kReadoutCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(MainLoop, RepaintLeavesTheReadoutBlankUntilThePointerMoves) {
  const Session s = RunSession(
      {MoveTo(kClearX, kToolbarY), Click(kClearX, kToolbarY), Snap(MoveTo(kClearX, kToolbarY))});
  ASSERT_EQ(s.snapshots.size(), 1u);
  for (int y = 400; y <= 455; ++y) {
    for (int x = 0; x <= 300; ++x)
      ASSERT_EQ(s.snapshots[0]->At(x, y), gfx::kBlack) << x << "," << y;
  }
}

TEST(MainLoop, DemonstrationDialogOpensOverTheOldPicture) {
  const Session s = RunSession({Click(kDemoX, kToolbarY), Snap(kOk), Snap(MoveTo(300, 250))});
  ASSERT_EQ(s.snapshots.size(), 2u);
  ASSERT_EQ(field::State().NextSlot, 11);
  for (const field::DemoCharge& d : field::kDemoCharges) {
    const bool grid = (d.x - 20) % 40 == 0 || d.y % 40 == 0;
    EXPECT_EQ(s.snapshots[0]->At(d.x, d.y), grid ? gfx::kDarkGrey : gfx::kLightGrey)
        << "shown before the OK";
    EXPECT_EQ(s.snapshots[1]->At(d.x, d.y), d.value > 0 ? gfx::kLightMagenta : gfx::kLightBlue);
  }
}

TEST(MainLoop, TaskDialogBringsTheLastLinesBackLightRed) {
  const Session s = RunSession({Click(kDemoX, kToolbarY), kOk, Click(kTaskX, kToolbarY),
                                Click(500, 280), Snap(MoveTo(300, 250))});
  ASSERT_EQ(s.snapshots.size(), 1u);
  // The charges' glyphs are painted again with the workbench.
  for (const field::DemoCharge& d : field::kDemoCharges) {
    EXPECT_EQ(s.snapshots[0]->At(d.x, d.y), d.value > 0 ? gfx::kLightMagenta : gfx::kLightBlue)
        << d.x << "," << d.y;
  }
  ASSERT_GT(field::State().NextDrawn, 1) << "the demonstration traced nothing";
  for (int i = 1; i < field::State().NextDrawn; ++i) {
    const int x = field::State().DrawnPoints.x[i], y = field::State().DrawnPoints.y[i];
    if (x < 0 || x > 639 || y < 0 || y > 479) continue;
    ASSERT_EQ(s.snapshots[0]->At(x, y), gfx::kLightRed) << i << ": " << x << "," << y;
  }
}

// Before any build there are no last lines: the task dialog's repaint is
// the start-up screen again, down to the status strip.
TEST(MainLoop, TaskDialogBeforeAnyBuildBringsNothingBack) {
  const Session s = RunSession({Click(kTaskX, kToolbarY), Click(500, 280), Snap(MoveTo(300, 250))});
  ASSERT_EQ(s.snapshots.size(), 1u);
  StartUpOnly();
  const auto diff = FirstDifference(*s.snapshots[0], gfx::Screen(), 0, 0, 639, 399);
  EXPECT_FALSE(diff) << *diff;
}

struct EmptyingCase {
  const char* name;
  std::vector<Action> command;  // after a demonstration build
};

class TaskAfter : public testing::TestWithParam<EmptyingCase> {};

// Placing, deleting and clearing forget the last build's points: the task
// dialog's repaint that follows brings no line back in light red.
TEST_P(TaskAfter, NoLightRedLines) {
  std::vector<Action> script{Click(kDemoX, kToolbarY), kOk};
  const std::vector<Action>& command = GetParam().command;
  script.insert(script.end(), command.begin(), command.end());
  script.insert(script.end(), {Click(kTaskX, kToolbarY), Click(500, 280), Snap(MoveTo(300, 250))});
  const Session s = RunSession(script);
  ASSERT_EQ(s.snapshots.size(), 1u);
  EXPECT_EQ(field::State().NextDrawn, 1);
  // Below the toolbar, whose clear button is light red itself.
  for (int y = 31; y < gfx::kScreenHeight; ++y) {
    for (int x = 0; x < gfx::kScreenWidth; ++x)
      ASSERT_NE(s.snapshots[0]->At(x, y), gfx::kLightRed) << x << "," << y;
  }
}

const EmptyingCase kEmptyingCases[] = {
    {"Placement", {Click(500, 100), kOk}},
    {"Deletion", {Click(150, 150, kRight)}},
    {"DeletionOfTheLastPlaced", {Click(280, 190, kRight)}},
    {"Clear", {Click(kClearX, kToolbarY)}},
};

INSTANTIATE_TEST_SUITE_P(Commands, TaskAfter, testing::ValuesIn(kEmptyingCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(MainLoop, SessionsInOneProcessStartAlike) {
  const Session first = RunSession(
      {Click(100, 100), kOk, Click(kTaskX, kToolbarY), Click(532, 250), Click(500, 280)});
  const Session second = RunSession(
      {Click(100, 100), kOk, Click(kTaskX, kToolbarY), Click(532, 250), Click(500, 280)});
  EXPECT_EQ(first.functions(), second.functions());
  EXPECT_EQ(app::State().EntryValue, 30);
}

}  // namespace
