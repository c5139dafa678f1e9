// The window's own endings as the host gets them, in a real window on the
// X display the test runs on (window_ending_test.sh starts a private Xvfb):
// a close asked for before the first button poll ends the run there, as the
// window being closed; a display lost under the window ends it as that.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "gfx/graphics.h"
#include "host/sdl_window.h"
#include "os/ending.h"
#include "pc/session_mouse.h"
#include "pointer/int33.h"
#include "tests/app/flows.h"

namespace {

using apptest::operator+;
using apptest::Seq;

// The window as the program's display, with something done to it as soon
// as it is open.
class AfterOpen : public gfx::Display {
 public:
  AfterOpen(host::SdlWindow& window, std::function<void(host::SdlWindow&)> then)
      : window_(window), then_(std::move(then)) {}
  bool Open() override {
    if (!window_.Open()) return false;
    then_(window_);
    return true;
  }
  std::string OpenError() const override { return window_.OpenError(); }
  void Close() override { window_.Close(); }
  void Refresh(const gfx::Framebuffer& screen) override { window_.Refresh(screen); }

 private:
  host::SdlWindow& window_;
  std::function<void(host::SdlWindow&)> then_;
};

// The window's mouse behind vector 33h, every call's function kept.
class Recording : public pointer::InterruptHandler {
 public:
  explicit Recording(pointer::InterruptHandler& mouse) : mouse_(mouse) {}
  void Interrupt(pointer::Registers& regs) override {
    functions.push_back(regs.ax);
    mouse_.Interrupt(regs);
  }
  Seq functions;

 private:
  pointer::InterruptHandler& mouse_;
};

void NoSignal() {}
host::PictureOutcome NoPicture() { return {false, "no pictures here"}; }

struct WindowEndingCase {
  const char* name;
  std::function<void(host::SdlWindow&)> after_open;
  os::Ending reason;
  int code;
  Seq functions;
};

void PrintTo(const WindowEndingCase& c, std::ostream* out) { *out << c.name; }

class WindowEndings : public testing::TestWithParam<WindowEndingCase> {};

TEST_P(WindowEndings, ReasonCodeAndPointerCalls) {
  const WindowEndingCase& c = GetParam();
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run by window_ending_test.sh, under Xvfb";
  app::ResetProgramState();
  host::WindowRequest request;
  request.scale = 1;
  request.screen = &gfx::Screen();
  request.palette = gfx::kVgaPalette;
  request.exit_if_signalled = NoSignal;
  request.save_picture = NoPicture;
  host::SdlWindow window(request);
  AfterOpen display(window, c.after_open);
  pc::SessionMouse live(&window, std::nullopt);
  window.ShowPointerOf(&live);
  Recording mouse(live);
  gfx::SetDisplay(&display);
  pointer::SetMouseVector(&mouse);
  const app::ProgramEnd end = app::RunToEnd(EQUIPOT_RESOURCE_BUILD_DIR);
  pointer::SetMouseVector(nullptr);
  gfx::SetDisplay(nullptr);
  EXPECT_EQ(os::Describe(end.exit.reason).name, os::Describe(c.reason).name);
  EXPECT_EQ(end.exit.code, c.code);
  EXPECT_EQ(mouse.functions, c.functions);
}

const WindowEndingCase kWindowEndingCases[] = {
    {"Closed",
     [](host::SdlWindow&) {
       SDL_Event quit{};
       quit.type = SDL_QUIT;
       SDL_PushEvent(&quit);
     },
     os::Ending::kWindowClosed, 0,
     // Taken at the first button poll, before it answers.
     apptest::kSetUp + apptest::kGetPos + apptest::kPoll},
    {"DisplayLost",
     [](host::SdlWindow& w) { w.MarkDisplayLost(); },
     os::Ending::kDisplayLost,
     4,
     // The start-up draws too little to refresh the window: the first
     // driver call (the reset) looks at it first, and finds it gone.
     {0}},
};

INSTANTIATE_TEST_SUITE_P(Table, WindowEndings, testing::ValuesIn(kWindowEndingCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
