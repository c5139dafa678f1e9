#pragma once
// One session of the workbench in the page: the program from a fresh start
// to its end, with the page as its display and the page's pointer (or a
// lesson, then the page's pointer) as its mouse. Every session is recorded,
// so that the bar can hand it out as a replay script.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "pc/live_pointer.h"
#include "pc/replay_script.h"
#include "pc/scripted_mouse.h"
#include "pc/session_recorder.h"
#include "pointer/int33.h"
#include "web/browser.h"

namespace web {

// Where the page puts the resources and where the session is recorded (in
// its ".recording" file until the session ends).
inline constexpr char kResourceDir[] = "/resources";
inline constexpr char kSessionFile[] = "/session.txt";

// The page asked for another session: the running one is given up.
struct SessionRestart {
  Command request;
};

class Session;

// The framebuffer's display: the page's canvas. A long drawing (a build)
// hands the browser a turn every frame, so the page shows the build's
// progress and stays responsive.
class PageDisplay : public gfx::Display {
 public:
  explicit PageDisplay(Session& session) : session_(session) {}
  bool Open() override { return true; }
  void Close() override {}
  void Refresh(const gfx::Framebuffer&) override;

 private:
  Session& session_;
};

// The mouse driver of the page. With a lesson it first plays the lesson, one
// action per button poll after a pause (the pace, and with a pace the
// lesson's waits), while the real pointer's events are dropped; when the
// lesson is used up it goes on with the real pointer, one action per poll.
// The recorder gets the lesson's actions as they are played, then the real
// pointer's, so that it holds the session so far. A live poll gives the
// browser a turn, and one with nothing to do waits for the page's next
// event; a lesson without a pace gives it a turn once a frame.
class PageMouse : public pc::ScriptedMouse {
 public:
  PageMouse(Session& session, pc::ReplayScript lesson, bool has_lesson, int pace_ms);
  void SetRecorder(pc::SessionRecorder* recorder) { recorder_ = recorder; }
  bool playing_lesson() const { return playing_lesson_; }

 protected:
  void BeforeFunction(pointer::MouseFunction function) override;

 private:
  void LivePoll();
  // Waits ms, taking the bar's commands, while the real pointer has no say.
  void Pause(int ms);
  // The lesson's action just taken, as the recorder writes the real
  // pointer's; a move and a press in one poll waits for its release, to be
  // written as a click.
  void RecordTaken(const pc::DriverState& before);
  void WritePendingClick(bool released);
  Session& session_;
  bool playing_lesson_;
  int pace_ms_;
  std::deque<pc::PointerEvent> events_;
  pc::SessionRecorder* recorder_ = nullptr;
  struct PendingClick {
    int x = 0, y = 0;
    pc::Button button = pc::Button::kLeft;
  };
  std::optional<PendingClick> pending_click_;
};

class Session {
 public:
  explicit Session(const Command& request);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs the program to its end and then serves the page until it asks for
  // the next session, which it returns.
  Command Run();
  // Takes the page's commands; a request for a new session ends this one
  // (SessionRestart).
  void Service();
  // Shows what changed, then gives the browser one turn (Yield) or waits
  // for the page's input, at most ms (Wait). The page sees the screen only
  // in its turns, so it is shown once a turn, not at every mouse call.
  void Yield();
  void Wait(int ms);
  // A frame has passed since the browser's last turn.
  bool TurnDue() const;
  // Hands the page the screen, if it changed, and the pointer.
  void Present();
  // The real pointer's events, kept for the next button poll.
  void TakeEvents(std::deque<pc::PointerEvent>& queue);

 private:
  PageDisplay display_;
  std::unique_ptr<PageMouse> mouse_;
  std::unique_ptr<pc::SessionRecorder> recorder_;
  std::vector<uint8_t> shown_;
  int shown_x_ = -1, shown_y_ = -1;
  bool shown_visible_ = false;
  bool shown_scripted_ = false;
  double last_turn_ms_ = 0;
};

}  // namespace web
