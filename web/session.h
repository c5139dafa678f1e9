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
#include "pc/presenter.h"
#include "pc/replay_script.h"
#include "pc/session_mouse.h"
#include "pc/session_recorder.h"
#include "pc/session_run.h"
#include "pointer/int33.h"
#include "web/browser.h"
#include "web/page_contract.h"

namespace web {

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

// The page as the host of the session's mouse (pc/session_mouse.h): with a
// lesson the mouse first plays it, one action per button poll after a pause
// (the pace, and with a pace the lesson's waits), while the real pointer's
// events are dropped; when the lesson is used up it goes on with the real
// pointer. The recorder gets the lesson's actions as they are played, then
// the real pointer's, so that it holds the session so far. A live poll
// gives the browser a turn, and one with nothing to do waits for the page's
// next event; anything else gives it a turn once a frame. A new session
// asked for ends this one at its next button poll (os::Ending::kRestart).
class Session : public pc::MouseHost {
 public:
  explicit Session(const Command& request);
  ~Session() override = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs the program to its end and then serves the page until it asks for
  // the next session, which it returns.
  Command Run();

  // The mouse's host.
  void Service() override;
  std::optional<os::Ending> EndAsked() override;
  void TakePointerEvents(std::deque<pc::PointerEvent>& queue) override;
  void Wait(int ms, bool for_input) override;
  double NowMs() const override;
  int IdleWaitMs() const override;
  void LessonReacted(size_t n) override;
  void LessonDone() override;

 private:
  // After the program's end: the page told, then served until it asks for
  // the next session.
  [[gnu::noinline]] Command Ended(const pc::SessionEnd& ran, bool recording);
  // Takes the page's commands: pictures at once, a new session noted.
  void TakeCommands();
  // Shows what changed, then gives the browser one turn. The page sees the
  // screen only in its turns, so it is shown once a turn, not at every
  // mouse call.
  void Yield();
  // The page has had its turn: the clock of turns restarts, and the commands
  // the page queued in it are taken.
  void AfterTurn();
  bool TurnDue() const;
  // Hands the page the screen to draw what changed, and the pointer.
  void Present();
  void DropEvents();

  PageDisplay display_;
  std::unique_ptr<pc::SessionMouse> mouse_;
  std::unique_ptr<pc::SessionRecorder> recorder_;
  pc::PointerView shown_pointer_;  // as the page's pointer layer has it
  std::optional<Command> next_;    // the new session asked for
  size_t reacted_ = 0,
         said_reacted_ = 0;  // the lesson's actions reacted to, and as the page has it
  double last_turn_ms_ = 0;
};

}  // namespace web
