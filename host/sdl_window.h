#pragma once
// The real window: the framebuffer shown with the VGA palette, fitted to
// the window and drawn at its resolution by the rule every host shares
// (pc/screen_fit.h), and the host of the session's mouse
// (pc/session_mouse.h): the real pointer's events, mapped back through the
// same rule, taken only when the program polls the buttons. A close of the
// window or a signal ends the run at a button poll, before it takes any
// queued action: where a replay of the recording ends, with the reaction to
// every action taken complete (a shown lesson ends at once).

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "host/help_page.h"
#include "host/window.h"
#include "pc/live_pointer.h"
#include "pc/mouse_driver.h"
#include "pc/presenter.h"
#include "pc/screen_fit.h"

namespace host {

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

  void ShowPointerOf(const pc::MouseDriver* driver) override { shown_driver_ = driver; }

  // The mouse's host.
  void Service() override;
  std::optional<os::Ending> EndAsked() override;
  void TakePointerEvents(std::deque<pc::PointerEvent>& queue) override;
  void Wait(int ms, bool for_input) override;
  double NowMs() const override;
  void TookAction() override;
  void LessonDone() override;
  void WarpPointer(int x, int y) override;

  void SetTitle(const std::string& title);

  // The screen pixel under window point (wx, y), in the picture as shown.
  void ToScreen(int wx, int wy, int& x, int& y) const;
  // The window system went away: set from Xlib's handler, acted on by the
  // next Service or wait.
  void MarkDisplayLost() { display_lost_ = true; }

  // Called by SDL for each event it queues; false drops it.
  bool KeepEvent(const SDL_Event& e);

 private:
  bool Failed(const std::string& why);  // keeps why for OpenError, returns false
  void HandleOtherEvent(const SDL_Event& e);
  // Presents what changed since the last frame, at most once per refresh
  // unless forced; returns false when a change is waiting for the next frame.
  bool PresentIfDue(bool force = false);
  void DrawRect(SDL_Surface* surface, const pc::ScreenFit& fit, const pc::PointerView& pointer,
                const ScreenRect& r, std::vector<SDL_Rect>& updated);
  // The picture's place in the drawable as it is now (pc/screen_fit.h).
  pc::ScreenFit CurrentFit();
  void EndIfDisplayLost();
  // Whether a pointer event waits in SDL's queue.
  bool HasQueuedEvents() const;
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
  const pc::MouseDriver* shown_driver_ = nullptr;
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
  pc::Presenter presenter_;
  pc::ScreenFit shown_fit_;
  bool pointer_in_window_ = true;  // no arrow while the real pointer is elsewhere
  // The title: the window's own, and a note shown after it for a while.
  std::string title_ = "equipot";
  std::string note_;
  uint32_t note_until_ms_ = 0;
  size_t help_openers_ = 0;  // F1's openers not yet ended
};

}  // namespace host
