#pragma once
// The real window and the real mouse: the framebuffer shown integer-scaled
// with the VGA palette, and a mouse driver fed by the window's events.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "gfx/graphics.h"
#include "host/mouse_driver.h"

namespace host {

class SdlWindow;
class SessionRecorder;

// The driver of the real mouse. Like the scripted driver, it changes its
// state only when the program polls the buttons (functions 5 and 6), and by
// one action per poll: the pointer's latest position, or one button going
// down or up. So no click is over before the program looks, and a recorded
// session replays to the same screens. When a poll finds nothing to do it
// waits a little for the next event, so an idle program sleeps.
class SdlMouse : public MouseDriver {
 public:
  explicit SdlMouse(SdlWindow& window) : window_(window) {}

  // Applies one action from the window's events; false when there was none.
  bool TakeOneAction();
  void SetRecorder(SessionRecorder* recorder) { recorder_ = recorder; }

 protected:
  void BeforeFunction(int function) override;
  void OnPositionSet() override;

 private:
  void Clamp(int& x, int& y) const;
  SdlWindow& window_;
  SessionRecorder* recorder_ = nullptr;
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
  // The driver whose pointer the window draws (the real mouse unless a
  // script is being shown); the real mouse's events are then dropped.
  void ShowPointerOf(const MouseDriver* driver) { shown_driver_ = driver; }

  // Handles the events that are not the mouse's (closing, exposure, keys)
  // and shows the screen when a frame is due. Mouse events stay queued.
  void Service();
  // Waits up to ms for any event.
  void WaitForEvent(int ms);
  // Moves the real pointer onto screen pixel (x, y).
  void WarpPointer(int x, int y);

 private:
  void HandleOtherEvent(const SDL_Event& e);
  void PresentIfDue(bool force);
  void ToggleFullscreen();
  void SavePicture();

  WindowSettings settings_;
  SdlMouse mouse_;
  const MouseDriver* shown_driver_ = &mouse_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool video_started_ = false;
  uint32_t last_present_ms_ = 0;
  // What the window shows now, to skip frames that would change nothing.
  std::vector<uint8_t> shown_pixels_;
  int shown_x_ = -1, shown_y_ = -1;
  bool shown_pointer_ = false;
  bool pointer_in_window_ = true;  // no arrow while the real pointer is elsewhere
  std::vector<uint32_t> rgb_;
};

}  // namespace host
