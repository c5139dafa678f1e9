#include "web/session.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/program.h"
#include "os/process.h"
#include "pc/session_run.h"
#include "pointer/int33.h"
#include "web/lesson_input.h"
#include "web/picture.h"

namespace web {

namespace {

// How long a wait for the page lasts at most. Any event ends it at once;
// this only sets how often an idle page wakes.
constexpr int kIdleWaitMs = 1000;
// A long drawing, and a lesson without a pace, hand the browser a turn this
// often.
constexpr double kFrameMs = 16;

}  // namespace

void PageDisplay::Refresh(const gfx::Framebuffer&) { session_.Service(); }

Session::Session(const Command& request) : display_(*this) {
  // Also for the first session, whose state a fresh process has already:
  // the field's caches' pages are then made here, before the first frame,
  // rather than in the lesson's first build.
  app::ResetProgramState();
  std::optional<pc::Lesson> lesson;
  if (std::optional<pc::ReplayScriptResult> loaded =
          request.lesson ? TakeReadLesson() : std::nullopt) {
    if (loaded->script) {
      // Without a pace the lesson runs on, its waits holding nothing.
      lesson = pc::Lesson{std::move(*loaded->script), OfferShot, std::max(0, request.pace_ms),
                          false, pc::AfterLesson::kLive};
      SetPageData(kDataLesson, kLessonPlaying);
    } else {
      // The workbench goes on live, with the message in view.
      ShowMessage(loaded->error);
      SetPageData(kDataLesson, kLessonError);
    }
  }
  mouse_ = std::make_unique<pc::SessionMouse>(this, std::move(lesson));
  std::string error;
  recorder_ = pc::SessionRecorder::Create(kSessionFile, error);
  if (recorder_) recorder_->HoldLines();
  SessionStarted(recorder_ ? recorder_->writing_path() : "");
}

Command Session::Run() {
  const bool recording = recorder_ != nullptr;
  const pc::SessionEnd ran = pc::RunSession(kResourceDir, display_, *mouse_, recorder_.get());
  recorder_.reset();
  if (ran.end.exit.reason == os::Ending::kRestart && next_) return *next_;
  return Ended(ran, recording);
}

// Apart from Run, whose start the page compiles on the way to the first
// frame: this only when the program has ended.
Command Session::Ended(const pc::SessionEnd& ran, bool recording) {
  // The last screen stays until the page asks for the next session; the
  // recording is complete.
  Present();
  // A lesson cut short by the program's end is over all the same.
  if (mouse_->playing_lesson()) web::LessonDone();
  ShowPointer(0, 0, false, false);
  const bool recorded = recording && ran.graphics_started && ran.recording;
  SessionEnded(recorded ? kSessionFile : "", ran.end.exit.reason);
  while (!next_) {
    WaitForPage(kIdleWaitMs);
    DropEvents();
    TakeCommands();
  }
  return *next_;
}

void Session::TakeCommands() {
  // What comes after a new session is asked for is the new session's.
  while (!next_) {
    const Command c = TakeCommand();
    if (c.kind == Command::Kind::kNone) return;
    if (c.kind == Command::Kind::kSavePicture) SavePicture(c.scale);
    if (c.kind == Command::Kind::kNewSession) next_ = c;
  }
}

void Session::Service() {
  if (TurnDue()) Yield();
}

std::optional<os::Ending> Session::EndAsked() {
  if (next_) return os::Ending::kRestart;
  return std::nullopt;
}

void Session::TakePointerEvents(std::deque<pc::PointerEvent>& queue) {
  Yield();
  web::TakePointerEvents(queue);
}

void Session::Wait(int ms, bool) {
  Present();
  WaitForPage(ms);
  AfterTurn();
}

double Session::NowMs() const { return web::NowMs(); }

int Session::IdleWaitMs() const { return kIdleWaitMs; }

// The page sees its data only in its turns: the count goes with the screen,
// once a turn.
void Session::LessonReacted(size_t n) { reacted_ = n; }

void Session::LessonDone() {
  DropEvents();
  Present();
  web::LessonDone();
}

void Session::Yield() {
  Present();
  YieldToPage();
  AfterTurn();
}

void Session::AfterTurn() {
  last_turn_ms_ = web::NowMs();
  // The page queues its commands in its turns only: they are taken after each.
  TakeCommands();
  // The real pointer's events come in the page's turns; while a lesson
  // plays they are dropped as they come.
  if (mouse_->playing_lesson()) DropEvents();
}

bool Session::TurnDue() const { return web::NowMs() - last_turn_ms_ >= kFrameMs; }

void Session::DropEvents() {
  std::deque<pc::PointerEvent> dropped;
  web::TakePointerEvents(dropped);
}

void Session::Present() {
  if (recorder_) recorder_->Flush();
  if (reacted_ != said_reacted_) {
    said_reacted_ = reacted_;
    SetPageData(kDataPlayed, std::to_string(reacted_));
  }
  // The page's drawing finds what changed on the screen itself, against
  // what its picture shows (browser.cpp): one copy of the screen, one look.
  ScreenChanged();
  const pc::DriverState& m = mouse_->state();
  const pc::PointerView pointer{m.x, m.y, mouse_->PointerVisible(), mouse_->playing_lesson()};
  if (pointer == shown_pointer_) return;
  shown_pointer_ = pointer;
  ShowPointer(m.x, m.y, pointer.visible, pointer.scripted);
}

}  // namespace web
