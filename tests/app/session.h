#pragma once
// Whole program sessions in-process: a scripted mouse behind interrupt 33h,
// a headless screen, and what the run left behind.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "field/field_state.h"
#include "gfx/graphics.h"
#include "pc/mouse_driver.h"
#include "pointer/pointer_state.h"
#include "tests/app/flows.h"

namespace apptest {

constexpr uint8_t kLeft = 1, kRight = 2, kBoth = 3;

// One action per button poll (driver function 5), applied before the poll
// answers. Buttons pressed by an action are released at the next call of
// function 6, after the pointer has moved to release_x, release_y.
struct Action {
  int16_t x, y;
  uint8_t buttons = 0;  // bit set; 0 only moves the pointer
  int16_t release_x = 0, release_y = 0;
  bool snapshot = false;  // keep the screen and the state as they stand at this poll
};

inline Action Click(int x, int y, uint8_t buttons = kLeft) {
  return {int16_t(x), int16_t(y), buttons, int16_t(x), int16_t(y)};
}
inline Action ClickReleasedAt(int x, int y, int rx, int ry, uint8_t buttons) {
  return {int16_t(x), int16_t(y), buttons, int16_t(rx), int16_t(ry)};
}
inline Action MoveTo(int x, int y) { return {int16_t(x), int16_t(y)}; }
// The keypad's OK.
inline const Action kOk = Click(kKeypadOkX, kKeypadOkY);
inline Action Snap(Action a) {
  a.snapshot = true;
  return a;
}

struct DriverCall {
  int function;
  uint16_t bx, cx, dx;  // as they went in
  int visibility;       // the driver's counter after the call
  bool operator==(const DriverCall&) const = default;
};

// Every subsystem's state struct at one moment.
struct ProgramState {
  field::FieldState field;
  app::AppState app;
  pointer::PointerState pointer;
  gfx::GraphicsState graphics;
  bool operator==(const ProgramState&) const = default;
};
// Every subsystem's state as it stands.
std::unique_ptr<ProgramState> CurrentState();

enum class End {
  kAtNextPoll,  // the script runs out at the poll after its last action
  kAtNextCall,  // ... at the first driver call after its last release
};

struct Session {
  enum class Outcome { kShutdown, kScriptUsedUp } outcome = Outcome::kScriptUsedUp;
  int exit_code = -1;
  std::vector<DriverCall> calls;
  std::vector<std::unique_ptr<gfx::Framebuffer>> snapshots;
  std::vector<std::unique_ptr<ProgramState>> states;  // at the same polls
  pc::DriverState driver;                             // as the session left it
  std::vector<int> functions() const;
};

// Resets every piece of program state, runs the program with the script and
// returns when it shuts down or the script is used up. The graphics state,
// the charge table and the app's globals are left for inspection.
Session RunSession(std::vector<Action> script, End end = End::kAtNextPoll);

// The program's state reset and the workbench painted, with no main loop.
void StartUpOnly();

// Text drawn alone on a black scratch screen in colour 15, either font.
enum class Font { kBitmap, kStroked };
gfx::Framebuffer RenderText(Font font, int x, int y, std::string_view cp866);

// Pixels of a set-up scratch screen after draw() ran on it (black, 8x8 font).
template <typename Draw>
gfx::Framebuffer RenderScratch(Draw&& draw);

// UTF-8 to code page 866 through iconv: a second opinion on the app's texts.
std::string ToCp866(std::string_view utf8);

// First differing pixel inside the box (inclusive), as "x,y: got g want w".
std::optional<std::string> FirstDifference(const gfx::Framebuffer& got,
                                           const gfx::Framebuffer& want, int x1, int y1, int x2,
                                           int y2);

void BeginScratch();
void EndScratch();

template <typename Draw>
gfx::Framebuffer RenderScratch(Draw&& draw) {
  BeginScratch();
  draw();
  gfx::Framebuffer fb = gfx::Screen();
  EndScratch();
  return fb;
}

}  // namespace apptest
