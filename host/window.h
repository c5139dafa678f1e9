#pragma once
// The window as the rest of the host sees it. The window itself (SDL, the
// window system, the real mouse) lives in a module of its own,
// equipot-window.so, loaded only when a window is wanted: a headless run
// maps none of its libraries. The module is self-contained: whatever state
// of the program it needs (the screen, the signals, the picture files)
// comes in through WindowRequest, never through a copy of a global.

#include <array>
#include <memory>
#include <string>

#include "app/charge_glyph.h"
#include "gfx/graphics.h"
#include "host/help_page.h"
#include "pc/mouse_driver.h"

namespace pc {
class SessionRecorder;
}  // namespace pc

namespace host {

// What F12 did, as one line for the user.
struct PictureOutcome {
  bool saved = false;
  std::string text;  // the absolute path when saved, else the reason
};

struct WindowRequest {
  int scale = 0;  // 0: the largest that fits the screen
  bool fullscreen = false;
  // The program's, not the module's.
  const gfx::Framebuffer* screen = nullptr;
  std::array<gfx::Rgb, 16> palette{};
  app::GlyphPicture icon;
  void (*exit_if_signalled)() = nullptr;
  PictureOutcome (*save_picture)() = nullptr;
  HelpPage help;  // what F1 opens in the desktop's browser
};

class Window : public gfx::Display {
 public:
  // The real mouse's driver.
  virtual pc::MouseDriver& mouse() = 0;
  virtual void SetRecorder(pc::SessionRecorder* recorder) = 0;
  // The driver whose pointer the window draws (the real mouse unless a
  // script is being shown); the real mouse's events are then dropped.
  virtual void ShowPointerOf(const pc::MouseDriver* driver) = 0;
  // Handles the window's events (closing, exposure, keys) and shows the
  // screen when it has changed. Mouse events stay queued for the mouse.
  virtual void Service() = 0;
  // Waits up to ms for any event.
  virtual void WaitForEvent(int ms) = 0;
  virtual void SetTitle(const std::string& title) = 0;
};

// The module's one entry point, looked up by this name.
using CreateWindowFunction = Window* (*)(const WindowRequest& request);
inline constexpr const char* kCreateWindowSymbol = "equipot_create_window";
inline constexpr const char* kWindowModuleName = "equipot-window.so";

struct LoadedWindow {
  std::unique_ptr<Window> window;
  std::string error;  // why there is none
};

// Loads the module from beside the executable: the installed layout first
// (module_dir relative to executable_dir), then the build tree's (the same
// directory).
LoadedWindow LoadWindow(const WindowRequest& request, const std::string& executable_dir);

}  // namespace host
