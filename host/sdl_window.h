#pragma once
// The real window and the real mouse: the framebuffer shown integer-scaled
// with the VGA palette, and a mouse driver fed by the window's events.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/graphics.h"
#include "host/mouse_driver.h"

namespace host {

class SdlWindow;

// The driver of the real mouse: before it answers it takes the window's
// events, and when the program polls and nothing has happened it waits a
// little for the next one, so an idle program sleeps.
class SdlMouse : public MouseDriver {
 public:
  explicit SdlMouse(SdlWindow& window) : window_(window) {}

 protected:
  void BeforeFunction(int function) override;
  void OnPositionSet() override;

 private:
  SdlWindow& window_;
};

struct WindowSettings {
  int scale = 0;  // 0: the largest that fits the screen
  bool fullscreen = false;
};

class SdlWindow : public gfx::Display {
 public:
  explicit SdlWindow(WindowSettings settings);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool Open() override;
  void Close() override;
  void Refresh(const gfx::Framebuffer& screen) override;

  SdlMouse& mouse() { return mouse_; }

  // Takes the pending events; when none is pending and wait_ms > 0, waits
  // up to that long for one. Shows the screen when a frame is due.
  void Pump(int wait_ms);
  // Moves the real pointer onto screen pixel (x, y).
  void WarpPointer(int x, int y);
  // A button poll has answered: events after a press may be taken again.
  void PressSeen() { press_unseen_ = false; }

 private:
  void HandleEvent(const SDL_Event& e);
  void PresentIfDue(bool force);
  void ToggleFullscreen();

  WindowSettings settings_;
  SdlMouse mouse_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool video_started_ = false;
  uint32_t last_present_ms_ = 0;
  // What the window shows now, to skip frames that would change nothing.
  std::vector<uint8_t> shown_pixels_;
  int shown_x_ = -1, shown_y_ = -1;
  bool shown_pointer_ = false;
  // A press no button poll has seen yet. Later events wait in the queue, so
  // that a quick click (a tap, a synthetic click) is not over before the
  // program looks.
  bool press_unseen_ = false;
  bool pointer_in_window_ = true;  // no arrow while the real pointer is elsewhere
  std::vector<uint32_t> rgb_;
};

}  // namespace host
