/*
 * Runs the program inside the test process, with a scripted mouse behind its interrupt vector and
 * a null display. RunSession resets the state, installs both and starts the program; each driver
 * call then lands in TestMouse, which logs it and feeds in the next action at a button poll. An
 * exception thrown through the program ends the run. The scratch functions share the same global
 * graphics state, so rendering a reference wipes the screen a session left.
 */
#include "tests/app/session.h"

#include <iconv.h>

#include <deque>
#include <stdexcept>

#include "app/program.h"
#include "app/workbench.h"
#include "gfx/null_display.h"
#include "os/process.h"
#include "pointer/int33.h"

namespace apptest {

namespace {

struct ScriptUsedUp {};

class TestMouse : public pc::MouseDriver {
 public:
  TestMouse(std::vector<Action> script, End end, Session& out)
      : script_(script.begin(), script.end()), end_(end), out_(out) {}

  void Interrupt(pointer::Registers& regs) override {
    // Logged before the driver handles it: registers are kept as passed in, and a call that ends
    // the script by throwing is still the last entry, with visibility 0.
    DriverCall call{regs.ax, regs.bx, regs.cx, regs.dx, 0};
    out_.calls.push_back(call);
    MouseDriver::Interrupt(regs);
    out_.calls.back().visibility = state_.visibility;
  }

 protected:
  void BeforeFunction(pointer::MouseFunction function) override {
    if (function == pointer::MouseFunction::kPressInfo) {
      if (script_.empty()) throw ScriptUsedUp{};
      const Action a = script_.front();
      script_.pop_front();
      // Taken before the action is applied, so it shows the result of the actions before this one.
      if (a.snapshot) {
        out_.snapshots.push_back(std::make_unique<gfx::Framebuffer>(gfx::Screen()));
        out_.states.push_back(CurrentState());
      }
      MouseDriver::MoveTo(a.x, a.y);
      for (int b = 0; b < pc::kButtonCount; ++b) {
        if (a.buttons & (1 << b)) Press(static_cast<pc::Button>(b));
      }
      // A pure move leaves an earlier pending release in place.
      if (a.buttons != 0) pending_release_ = a;
      return;
    }
    if (function == pointer::MouseFunction::kReleaseInfo && pending_release_) {
      const Action a = *pending_release_;
      pending_release_.reset();
      MouseDriver::MoveTo(a.release_x, a.release_y);
      for (int b = 0; b < pc::kButtonCount; ++b) {
        if (a.buttons & (1 << b)) Release(static_cast<pc::Button>(b));
      }
      return;
    }
    // The call that delivers the last release has already returned above, so the session ends at
    // the one after it.
    if (end_ == End::kAtNextCall && script_.empty() && !pending_release_) throw ScriptUsedUp{};
  }

 private:
  std::deque<Action> script_;
  End end_;
  Session& out_;
  std::optional<Action> pending_release_;
};

}  // namespace

std::unique_ptr<ProgramState> CurrentState() {
  return std::make_unique<ProgramState>(
      ProgramState{field::State(), app::State(), pointer::State(), gfx::State()});
}

std::vector<int> Session::functions() const {
  std::vector<int> f;
  for (const DriverCall& c : calls) f.push_back(c.function);
  return f;
}

Session RunSession(std::vector<Action> script, End end) {
  Session out;
  // Must come before the wiring below, because the reset clears the display and the mouse vector.
  app::ResetProgramState();
  gfx::NullDisplay display;
  gfx::SetDisplay(&display);
  TestMouse mouse(std::move(script), end, out);
  pointer::SetMouseVector(&mouse);
  try {
    app::RunProgram(EQUIPOT_RESOURCE_BUILD_DIR);
  } catch (const os::ProcessExit& e) {
    out.outcome = Session::Outcome::kShutdown;
    out.exit_code = e.code;
  } catch (const ScriptUsedUp&) {
    out.outcome = Session::Outcome::kScriptUsedUp;
  }
  // Saved states still hold the addresses of this display and driver, which die on return: compare
  // them, never follow them.
  out.driver = mouse.state();
  pointer::SetMouseVector(nullptr);
  gfx::SetDisplay(nullptr);
  return out;
}

void StartUpOnly() {
  app::ResetProgramState();
  static gfx::NullDisplay display;
  gfx::SetDisplay(&display);
  app::StartUp(EQUIPOT_RESOURCE_BUILD_DIR);
  gfx::SetDisplay(nullptr);
}

void BeginScratch() {
  static gfx::NullDisplay display;
  gfx::ResetGraphics();
  gfx::SetDisplay(&display);
  gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, EQUIPOT_RESOURCE_BUILD_DIR);
  if (!gfx::State().initialised) throw std::runtime_error("no graphics for the scratch screen");
}

void EndScratch() {
  gfx::SetDisplay(nullptr);
  gfx::ResetGraphics();
}

gfx::Framebuffer RenderText(Font font, int x, int y, std::string_view cp866) {
  return RenderScratch([&] {
    if (font == Font::kStroked) gfx::SetTextStyle(gfx::InstallUserFont("bdld"), 0, 1);
    gfx::SetColor(gfx::kWhite);
    gfx::OutTextXY(x, y, cp866);
  });
}

std::string ToCp866(std::string_view utf8) {
  iconv_t cd = iconv_open("CP866", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP866 in iconv");
  // CP866 uses one byte per character and UTF-8 at least one, so the input size is enough: "выход"
  // takes 10 bytes in, 5 out, and the 5 left over are trimmed.
  std::string in(utf8), out(in.size(), '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t src_left = in.size(), dst_left = out.size();
  const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  // Closed before the result is checked, so the throw leaks no descriptor.
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw std::runtime_error("not convertible to CP866");
  out.resize(out.size() - dst_left);
  return out;
}

std::optional<std::string> FirstDifference(const gfx::Framebuffer& got,
                                           const gfx::Framebuffer& want, int x1, int y1, int x2,
                                           int y2) {
  // Row by row, so the topmost difference wins, then the leftmost; an inverted box compares equal.
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (got.At(x, y) != want.At(x, y)) {
        return std::to_string(x) + "," + std::to_string(y) + ": got " +
               std::to_string(got.At(x, y)) + " want " + std::to_string(want.At(x, y));
      }
    }
  }
  return std::nullopt;
}

}  // namespace apptest
