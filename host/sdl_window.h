#pragma once
// The real window and the real mouse: the framebuffer shown with the VGA
// palette, fitted to the window and drawn at its resolution by the rule
// every host shares (pc/screen_fit.h), and a mouse driver fed by the
// window's events, mapped back through the same rule.

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "host/help_page.h"
#include "host/window.h"
#include "pc/live_pointer.h"
#include "pc/mouse_driver.h"
#include "pc/screen_fit.h"

namespace pc {
class SessionRecorder;
}  // namespace pc

namespace host {

class SdlWindow;

// The driver of the real mouse. Like the scripted driver, it changes its
// state only when the program polls the buttons (functions 5 and 6), and by
// one action per poll (host/live_pointer.h). When a poll finds nothing to do
// it waits a little for the next event, so an idle program sleeps. A close
// of the window or a signal ends the run at a button poll, before it takes
// any queued action: where a replay of the recording ends, with the
// reaction to every action taken complete.
class SdlMouse : public pc::MouseDriver {
 public:
  explicit SdlMouse(SdlWindow& window) : window_(window) {}

  // Applies one action from the window's events; false when there was none.
  bool TakeOneAction();
  // Whether a pointer event waits to be taken.
  bool HasQueuedEvents() const;
  void SetRecorder(pc::SessionRecorder* recorder) { recorder_ = recorder; }

 protected:
  void BeforeFunction(pointer::MouseFunction function) override;
  void OnPositionSet() override;

 private:
  SdlWindow& window_;
  std::deque<pc::PointerEvent> events_;  // taken from the window, not yet by the program
  pc::SessionRecorder* recorder_ = nullptr;
};

// A rectangle of screen pixels (what changed, the arrow's box).
using pc::ScreenRect;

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

  pc::MouseDriver& mouse() override { return mouse_; }
  void SetRecorder(pc::SessionRecorder* recorder) override { mouse_.SetRecorder(recorder); }
  void ShowPointerOf(const pc::MouseDriver* driver) override { shown_driver_ = driver; }
  void Service() override;
  void WaitForEvent(int ms) override;
  void SetTitle(const std::string& title) override;

  // Moves the real pointer onto screen pixel (x, y).
  void WarpPointer(int x, int y);
  // The screen pixel under window point (wx, y), in the picture as shown.
  void ToScreen(int wx, int wy, int& x, int& y) const;
  // The window system went away: set from Xlib's handler, acted on by the
  // next Service or wait.
  void MarkDisplayLost() { display_lost_ = true; }

  // At a button poll: ends the run when the window was closed or a signal
  // came, with the last frame shown.
  void EndIfAsked();
  // At a button poll that found no action: waits up to ms for the pointer,
  // the window shown and said to be waiting meanwhile.
  void WaitForInput(int ms);
  // The mouse took one more action: the program is busy with it.
  void TookAction();
  // Called by SDL for each event it queues; false drops it.
  bool KeepEvent(const SDL_Event& e);

 private:
  bool Failed(const std::string& why);  // keeps why for OpenError, returns false
  void HandleOtherEvent(const SDL_Event& e);
  // Presents what changed since the last frame, at most once per refresh
  // unless forced; returns false when a change is waiting for the next frame.
  bool PresentIfDue(bool force = false);
  void DrawRect(SDL_Surface* surface, const pc::ScreenFit& fit, const ScreenRect& r,
                std::vector<SDL_Rect>& updated);
  // The picture's place in the drawable as it is now (pc/screen_fit.h).
  pc::ScreenFit CurrentFit();
  void EndIfDisplayLost();
  void Wait(int ms, bool for_input);
  // The program's state as the window system can read it (the property
  // _EQUIPOT_STATE on an X11 window): "waiting" or "busy", the actions the
  // mouse has taken, and the last ping (an _EQUIPOT_PING client message)
  // that came before them. Waiting with ping n means every pointer event
  // sent before that ping has been taken and reacted to, on the screen.
  void PublishState(bool waiting);
  void ToggleFullscreen();
  void SavePicture();
  // F1: the help page in the desktop's browser; a failure is said as F12's.
  void OpenHelp();
  void HelpNotOpened(const std::string& why);
  void Note(const std::string& note);
  void ShowTitle();
  void WatchDisplay();

  WindowRequest request_;
  SdlMouse mouse_;
  const pc::MouseDriver* shown_driver_ = &mouse_;
  SDL_Window* window_ = nullptr;
  bool video_started_ = false;
  std::string open_error_;
  bool display_lost_ = false;
  bool end_asked_ = false;     // the window was closed: the next button poll ends the run
  void* x_display_ = nullptr;  // Xlib's Display, when the window is an X11 one
  unsigned long x_window_ = 0;
  unsigned long state_atom_ = 0, ping_atom_ = 0;
  long ping_ = 0;
  uint64_t actions_ = 0;
  std::string published_;
  uint32_t frame_ms_ = 16;  // one display refresh
  uint32_t last_present_ms_ = 0;
  // What the window shows now: only what differs from it is drawn again.
  std::vector<uint8_t> shown_pixels_;
  pc::ScreenFit shown_fit_;
  bool shown_valid_ = false;
  int shown_x_ = -1, shown_y_ = -1;
  bool shown_pointer_ = false;
  bool pointer_in_window_ = true;  // no arrow while the real pointer is elsewhere
  // The title: the window's own, and a note shown after it for a while.
  std::string title_ = "equipot";
  std::string note_;
  uint32_t note_until_ms_ = 0;
  DesktopOpener help_opener_;
};

}  // namespace host
