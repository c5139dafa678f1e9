// Sessions in one process: after a session that changed everything, the
// program state reset puts every subsystem back where a fresh process
// starts, so the next session runs exactly as the first did.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/app_state.h"
#include "app/program.h"
#include "field/build_observer.h"
#include "field/field_state.h"
#include "gfx/graphics.h"
#include "gfx/null_display.h"
#include "pointer/int33.h"
#include "pointer/pointer_state.h"
#include "tests/app/flows.h"
#include "tests/app/session.h"

namespace {

using namespace apptest;

const Action kKeypadClear = Click(370, 150);
const Action kKeypadMinus = Click(232, 262);
const Action kKeypadFive = Click(261, 214), kKeypadSeven = Click(232, 238);
const Action kTaskDown = Click(532, 250);

// The start-up screen and state, then a demonstration build.
const std::vector<Action> kStartAndDemonstration{Snap(MoveTo(320, 240)), Click(kDemoX, kToolbarY),
                                                 kOk, Snap(MoveTo(300, 250))};

// Charges typed in on the keypad, one deleted, a build at another target,
// and the session left in the task dialog, paged past its last page.
const std::vector<Action> kChangeEverything{
    Click(100, 100),
    kKeypadClear,
    kKeypadFive,
    kKeypadSeven,
    kKeypadMinus,
    kOk,
    Click(200, 300),
    kOk,
    Click(200, 300, kRight),
    Click(400, 250),
    kKeypadClear,
    kKeypadSeven,
    kOk,
    Click(kBuildX, kToolbarY),
    kKeypadClear,
    kKeypadFive,
    kKeypadSeven,
    kOk,
    Click(kTaskX, kToolbarY),
    kTaskDown,
    kTaskDown,
    MoveTo(450, 350),
};

// What a host wires in, the driver behind the vector and the display, is
// each session's own; the rest of the two states must match.
pointer::PointerState Unwired(pointer::PointerState state) {
  state.vector = nullptr;
  return state;
}
gfx::GraphicsState Unwired(gfx::GraphicsState state) {
  state.display = nullptr;
  return state;
}

TEST(Sessions, ASecondSessionStartsExactlyAsTheFirst) {
  const Session first = RunSession(kStartAndDemonstration);
  ASSERT_EQ(first.states.size(), 2u);
  const ProgramState& start = *first.states[0];

  RunSession(kChangeEverything);
  // A host that has not taken its driver and display down.
  struct BareReturn : pointer::InterruptHandler {
    void Interrupt(pointer::Registers&) override {}
  } left_driver;
  gfx::NullDisplay left_display;
  pointer::SetMouseVector(&left_driver);
  gfx::SetDisplay(&left_display);
  // And a watcher of the builds left installed.
  const field::BuildObserver left_observer;
  field::SetBuildObserver(&left_observer);
  const auto changed_state = CurrentState();
  const ProgramState& changed = *changed_state;
  // Every subsystem's state is away from the start, wiring aside.
  EXPECT_FALSE(changed.field == start.field);
  EXPECT_FALSE(changed.app == start.app);
  EXPECT_FALSE(Unwired(changed.pointer) == Unwired(start.pointer));
  EXPECT_FALSE(Unwired(changed.graphics) == Unwired(start.graphics));
  // Both fonts were loaded, the caption font by the task dialog.
  EXPECT_TRUE(changed.graphics.bitmap_font.has_value());
  EXPECT_TRUE(changed.graphics.stroke_font.has_value());
  EXPECT_GT(changed.graphics.ops_since_refresh, 0);
  EXPECT_EQ(field::State().NextSlot, 3);
  EXPECT_EQ(field::State().TargetPotential, 57);
  EXPECT_GT(field::State().NextDrawn, 1);
  // The builds filled the caches of the distances and the trace potentials.
  EXPECT_GT(changed.field.trace_memo.build, 0u);
  EXPECT_TRUE(std::ranges::any_of(changed.field.distances.held, [](const auto& column) {
    return std::ranges::any_of(column, [](double r) { return r != 0.0; });
  }));
  EXPECT_EQ(changed.field.observer, &left_observer);
  EXPECT_EQ(app::State().PageCounter, 3);

  app::ResetProgramState();
  EXPECT_TRUE(field::State() == field::FieldState{});
  EXPECT_TRUE(app::State() == app::AppState{});
  EXPECT_TRUE(pointer::State() == pointer::PointerState{});
  EXPECT_TRUE(gfx::State() == gfx::GraphicsState{});
  // Nothing behind the vector, no display, no fonts: as in a fresh process.
  EXPECT_FALSE(pointer::MouseVectorPresent());
  EXPECT_EQ(field::State().observer, nullptr);
  EXPECT_EQ(gfx::State().display, nullptr);
  EXPECT_FALSE(gfx::State().bitmap_font || gfx::State().stroke_font);

  const Session second = RunSession(kStartAndDemonstration);
  ASSERT_EQ(second.states.size(), 2u);
  // The same driver calls with the same registers, the same screens and the
  // same state at the start and after the build.
  EXPECT_TRUE(second.calls == first.calls);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "start" : "after the demonstration");
    const auto diff = FirstDifference(*second.snapshots[i], *first.snapshots[i], 0, 0,
                                      gfx::kScreenWidth - 1, gfx::kScreenHeight - 1);
    EXPECT_FALSE(diff) << *diff;
    const ProgramState& now = *second.states[i];
    const ProgramState& then = *first.states[i];
    EXPECT_TRUE(now.field == then.field);
    EXPECT_TRUE(now.app == then.app);
    EXPECT_TRUE(Unwired(now.pointer) == Unwired(then.pointer));
    EXPECT_TRUE(Unwired(now.graphics) == Unwired(then.graphics));
    // Each session ran on the driver and display it installed.
    EXPECT_NE(now.pointer.vector, nullptr);
    EXPECT_NE(now.graphics.display, nullptr);
  }
}

}  // namespace
