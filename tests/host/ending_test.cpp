// Every ending of a run as the host gets it: its reason, its exit code, and
// the program's pointer calls up to it, which the reason changes in nothing.
// A fatal overflow cannot be reached from the keypad's values, so it is
// injected where a real one would be raised: in a step of a build.
#include "os/ending.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "field/build_observer.h"
#include "field/real6.h"
#include "gfx/null_display.h"
#include "host/signals.h"
#include "pc/png_file.h"
#include "pc/replay_script.h"
#include "pc/session_mouse.h"
#include "pointer/int33.h"
#include "tests/app/flows.h"

namespace {

using apptest::Seq;
using apptest::operator+;

// The host's scripted mouse, with every driver call's function kept.
class RecordingMouse : public pc::ScriptedMouse {
 public:
  RecordingMouse(pc::ReplayScript script, pc::ShotWriter writer)
      : ScriptedMouse(std::move(script), writer) {}
  void Interrupt(pointer::Registers& regs) override {
    functions.push_back(regs.ax);
    ScriptedMouse::Interrupt(regs);
  }
  Seq functions;
};

os::WriteResult FullDisk(const std::string& path, const gfx::Framebuffer&) {
  return {path, "No space left on device"};
}

struct Finished {
  app::ProgramEnd end;
  Seq functions;
};

// Raises the field's overflow at the first step of a build, as a store too
// large for a six-byte real would.
class OverflowAtFirstStep {
 public:
  OverflowAtFirstStep() {
    observer_.step = [](const field::TraceStep&) { field::ThrowFloatingPointOverflow(); };
    field::SetBuildObserver(&observer_);
  }
  ~OverflowAtFirstStep() { field::SetBuildObserver(nullptr); }
  OverflowAtFirstStep(const OverflowAtFirstStep&) = delete;
  OverflowAtFirstStep& operator=(const OverflowAtFirstStep&) = delete;

 private:
  field::BuildObserver observer_;
};

// The program with the script as its mouse, from a fresh state.
Finished RunScript(const std::string& text,
                   const std::string& resources = EQUIPOT_RESOURCE_BUILD_DIR,
                   pc::ShotWriter writer = pc::WritePngShot, bool overflow_at_first_step = false) {
  pc::ReplayScriptResult parsed = pc::ParseReplayScript(text, "ending.lesson");
  if (!parsed.script) throw std::runtime_error(parsed.error);
  app::ResetProgramState();
  // Installed after the reset, which removes every observer.
  std::optional<OverflowAtFirstStep> overflow;
  if (overflow_at_first_step) overflow.emplace();
  gfx::NullDisplay display;
  gfx::SetDisplay(&display);
  RecordingMouse mouse(std::move(*parsed.script), writer);
  pointer::SetMouseVector(&mouse);
  Finished run{app::RunToEnd(resources), {}};
  run.functions = mouse.functions;
  pointer::SetMouseVector(nullptr);
  gfx::SetDisplay(nullptr);
  return run;
}

std::string Charges(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += "click " + std::to_string(40 + 30 * i) + " 100\nclick 370 245\n";
  }
  return s;
}

Seq Times(int n, const Seq& s) {
  Seq all;
  for (int i = 0; i < n; ++i) all = all + s;
  return all;
}

using apptest::kAfterDialog, apptest::kClickCycle, apptest::kGetPos, apptest::kHideA,
    apptest::kHideB, apptest::kKeypadOpen, apptest::kPoll, apptest::kPollClick, apptest::kSetUp,
    apptest::kShowB, apptest::kWindow;

const Seq kPlacement =
    kClickCycle + kHideB + kShowB + kHideB + kKeypadOpen + kPollClick + kAfterDialog;
// The demonstration's click and the build's keypad, up to the OK that starts
// the build, which hides the pointer (both sets) before it draws.
const Seq kDemoUpToBuild = kClickCycle + kHideB + kKeypadOpen + kPollClick + kHideA + kHideB;

struct EndingCase {
  const char* name;
  std::string script;
  os::Ending reason;
  int code;
  Seq functions;  // every driver call of the run, in order
  bool overflow = false;
  bool full_disk = false;
  std::string resources = EQUIPOT_RESOURCE_BUILD_DIR;
  std::string fatal_error = {};
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class Endings : public testing::TestWithParam<EndingCase> {};

TEST_P(Endings, ReasonCodeAndPointerCalls) {
  const EndingCase& c = GetParam();
  const Finished run =
      RunScript(c.script, c.resources, c.full_disk ? FullDisk : pc::WritePngShot, c.overflow);
  EXPECT_EQ(os::Describe(run.end.exit.reason).name, os::Describe(c.reason).name);
  EXPECT_EQ(run.end.exit.code, c.code);
  EXPECT_EQ(run.end.fatal_error, c.fatal_error);
  EXPECT_EQ(run.functions, c.functions);
}

const EndingCase kEndingCases[] = {
    {.name = "ExitButton",
     .script = "click 40 15\n",
     .reason = os::Ending::kExitButton,
     .code = 0,
     .functions = kSetUp + kClickCycle},
    {.name = "ChargeLimit",
     .script = Charges(19),
     .reason = os::Ending::kChargeLimit,
     .code = 0,
     .functions = kSetUp + Times(19, kPlacement)},
    {.name = "EighteenChargesThenTheScriptsEnd",
     .script = Charges(18),
     .reason = os::Ending::kReplayEnd,
     .code = 0,
     .functions = kSetUp + Times(18, kPlacement) + kGetPos + kPoll},
    {.name = "Overflow",
     .script = "click 550 15\nclick 370 245\n",
     .reason = os::Ending::kOverflow,
     .code = 3,
     .functions = kSetUp + kDemoUpToBuild,
     .overflow = true,
     .fatal_error = "floating-point overflow"},
    {.name = "ReplayUsedUp",
     .script = "click 150 15\n",
     .reason = os::Ending::kReplayEnd,
     .code = 0,
     .functions = kSetUp + kClickCycle + kWindow + kShowB + kGetPos + kPoll},
    {.name = "ShotNotWritten",
     .script = "click 150 15\nshot end.png\n",
     .reason = os::Ending::kShotFailed,
     .code = 2,
     .functions = kSetUp + kClickCycle + kWindow + kShowB + kGetPos + kPoll,
     .full_disk = true},
    {.name = "GraphicsFailed",
     .script = "click 40 15\n",
     .reason = os::Ending::kGraphicsFailed,
     .code = 1,
     .functions = {},
     .resources = "/nonexistent/equipot-resources"},
};

INSTANTIATE_TEST_SUITE_P(Table, Endings, testing::ValuesIn(kEndingCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A signal ends the run at the next driver call, before the program acts on
// it. In a child process of its own: the handlers and the flag stay there.
// The child is forked, not started again: under qemu-user the test binary
// cannot exec itself.
TEST(EndingsDeathTest, ASignalEndsAtTheNextDriverCall) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        host::InstallSignalHandlers();
        std::raise(SIGTERM);
        const Finished run = RunScript("click 40 15\n");
        std::fprintf(stderr, "reason %s calls %zu first %d\n",
                     std::string(os::Describe(run.end.exit.reason).name).c_str(),
                     run.functions.size(), run.functions.empty() ? -1 : run.functions[0]);
        std::fflush(stderr);
        _exit(run.end.exit.code);
      },
      testing::ExitedWithCode(128 + SIGTERM), "reason signal calls 1 first 0");
}

// The list itself: one entry per ending, names and texts the page can use.
TEST(Endings, EveryEndingHasAUniqueNameAndBothSentences) {
  std::set<std::string_view> names;
  for (const os::EndingText& e : os::kEndings) {
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    EXPECT_FALSE(e.name.empty());
    for (const char ch : e.name) EXPECT_TRUE((ch >= 'a' && ch <= 'z') || ch == '-') << e.name;
    // Russian in Cyrillic (two-byte UTF-8 from 0xD0), English in ASCII.
    EXPECT_NE(e.russian.find('\xD0'), std::string_view::npos) << e.name;
    for (const char ch : e.english) EXPECT_EQ(ch & 0x80, 0) << e.name << ": " << e.english;
    EXPECT_EQ(e.russian.back(), '.') << e.name;
    EXPECT_EQ(e.english.back(), '.') << e.name;
  }
  EXPECT_EQ(os::Describe(os::Ending::kExitButton).name, "exit-button");
  EXPECT_EQ(os::Describe(os::Ending::kChargeLimit).name, "charge-limit");
  EXPECT_EQ(os::Describe(os::Ending::kOverflow).name, "overflow");
}

}  // namespace
