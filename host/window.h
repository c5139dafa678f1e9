#pragma once
// The window as the rest of the host sees it. The window itself (SDL, the
// window system, the real mouse) lives in a module of its own,
// equipot-window.so, loaded only when a window is wanted: a headless run
// maps none of its libraries. The module is self-contained: whatever state
// of the program it needs (the screen, the signals, the picture files)
// comes in through WindowRequest, never through a copy of a global.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/charge_glyph.h"
#include "gfx/graphics.h"
#include "host/help_page.h"
#include "pc/mouse_driver.h"
#include "pc/session_mouse.h"

namespace host {

// What F12 did, as one line for the user.
struct PictureOutcome {
  bool saved = false;
  std::string text;  // the absolute path when saved, else the reason
};

struct WindowRequest {
  int scale = 0;  // 0: the largest that fits the screen
  bool fullscreen = false;
  // A lesson shown (--replay --show): it moves the pointer, the real
  // pointer's events are dropped, and a close or a signal ends it at once.
  bool shown_lesson = false;
  // The program's, not the module's.
  const gfx::Framebuffer* screen = nullptr;
  std::array<gfx::Rgb, 16> palette{};
  app::GlyphPicture icon;
  void (*exit_if_signalled)() = nullptr;
  PictureOutcome (*save_picture)() = nullptr;
  HelpPage help;  // what F1 opens in the desktop's browser
  // F1: starts the desktop's opener on the help page, "" when it started,
  // else why not; and an opener that ended since, "" when it did its work,
  // else why not (nullopt while none has ended).
  std::string (*open_help)(const std::string& path) = nullptr;
  std::optional<std::string> (*help_ended)() = nullptr;
};

// The title of a shown lesson's last screen.
inline constexpr std::string_view kLessonEndedTitle = "equipot: the lesson has ended";

// The window: the program's display, and the host of its mouse
// (pc/session_mouse.h): the window's events, its waits, its clock.
class Window : public gfx::Display, public pc::MouseHost {
 public:
  // The driver whose pointer the window draws.
  virtual void ShowPointerOf(const pc::MouseDriver* driver) = 0;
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
