#pragma once
// The real window and the real mouse: the framebuffer shown integer-scaled
// with the VGA palette, and a mouse driver fed by the window's events.

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "host/live_pointer.h"
#include "host/mouse_driver.h"
#include "host/window.h"

namespace host {

class SdlWindow;
class SessionRecorder;

// The driver of the real mouse. Like the scripted driver, it changes its
// state only when the program polls the buttons (functions 5 and 6), and by
// one action per poll (host/live_pointer.h). When a poll finds nothing to do
// it waits a little for the next event, so an idle program sleeps.
class SdlMouse : public MouseDriver {
 public:
  explicit SdlMouse(SdlWindow& window) : window_(window) {}

  // Applies one action from the window's events; false when there was none.
  bool TakeOneAction();
  void SetRecorder(SessionRecorder* recorder) { recorder_ = recorder; }

 protected:
  void BeforeFunction(pointer::MouseFunction function) override;
  void OnPositionSet() override;

 private:
  SdlWindow& window_;
  std::deque<PointerEvent> events_;  // taken from the window, not yet by the program
  SessionRecorder* recorder_ = nullptr;
};

class SdlWindow : public Window {
 public:
  explicit SdlWindow(const WindowRequest& request);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool Open() override;
  void Close() override;
  void Refresh(const gfx::Framebuffer& screen) override;
  std::string OpenError() const override { return open_error_; }

  MouseDriver& mouse() override { return mouse_; }
  void SetRecorder(SessionRecorder* recorder) override { mouse_.SetRecorder(recorder); }
  void ShowPointerOf(const MouseDriver* driver) override { shown_driver_ = driver; }
  void Service() override;
  void WaitForEvent(int ms) override;
  void SetTitle(const std::string& title) override;

  bool TakeMouseAction() { return mouse_.TakeOneAction(); }
  // Moves the real pointer onto screen pixel (x, y).
  void WarpPointer(int x, int y);

 private:
  bool Failed(const std::string& why);  // keeps why for OpenError, returns false
  void HandleOtherEvent(const SDL_Event& e);
  void PresentIfDue(bool force);
  void ToggleFullscreen();
  void SavePicture();

  WindowRequest request_;
  SdlMouse mouse_;
  const MouseDriver* shown_driver_ = &mouse_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool video_started_ = false;
  std::string open_error_;
  uint32_t last_present_ms_ = 0;
  // What the window shows now, to skip frames that would change nothing.
  std::vector<uint8_t> shown_pixels_;
  int shown_x_ = -1, shown_y_ = -1;
  bool shown_pointer_ = false;
  bool pointer_in_window_ = true;  // no arrow while the real pointer is elsewhere
  std::vector<uint32_t> rgb_;
};

}  // namespace host
