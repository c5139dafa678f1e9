#include "web/session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/program.h"
#include "os/process.h"
#include "pointer/int33.h"
#include "web/lesson_input.h"
#include "web/picture.h"

namespace web {

namespace {

// How long a poll that finds nothing waits for the page. Any event ends the
// wait at once; this only sets how often an idle page wakes.
constexpr int kIdleWaitMs = 1000;
// A long drawing, and a lesson without a pace, hand the browser a turn this
// often.
constexpr double kFrameMs = 16;

void DropEvents(Session& session) {
  std::deque<pc::PointerEvent> dropped;
  session.TakeEvents(dropped);
}

}  // namespace

void PageDisplay::Refresh(const gfx::Framebuffer&) {
  if (!session_.TurnDue()) return;
  session_.Yield();
  session_.Service();
}

PageMouse::PageMouse(Session& session, pc::ReplayScript lesson, bool has_lesson, int pace_ms)
    : pc::ScriptedMouse(std::move(lesson), OfferShot),
      session_(session),
      playing_lesson_(has_lesson),
      pace_ms_(std::max(0, pace_ms)) {}

void PageMouse::BeforeFunction(pointer::MouseFunction function) {
  session_.Service();
  if (!pc::IsButtonPoll(function)) return;
  // Without a pace a lesson's waits hold nothing.
  const int hold = pace_ms_ > 0 ? hold_before_next_ms() : 0;
  if (playing_lesson_ && actions_taken() > 0) {
    // The program is back at a poll: its reaction to the last action is done.
    SetPageData("played", std::to_string(actions_taken()));
  }
  if (playing_lesson_ && !used_up()) {
    Pause(pace_ms_ + hold);
    const pc::DriverState before = state();
    pc::ScriptedMouse::BeforeFunction(function);
    RecordTaken(before);
    return;
  }
  if (playing_lesson_) {
    Pause(hold);
    playing_lesson_ = false;
    if (recorder_ && pending_click_) WritePendingClick(false);
    session_.Service();
    DropEvents(session_);
    session_.Present();
    LessonDone();
  }
  LivePoll();
}

void PageMouse::Pause(int ms) {
  if (ms <= 0) {
    // Without a pace the lesson runs on, handing the browser a turn a frame.
    if (!session_.TurnDue()) return;
    session_.Yield();
    session_.Service();
    DropEvents(session_);
    return;
  }
  const double until = NowMs() + ms;
  do {
    session_.Wait(static_cast<int>(std::max(0.0, until - NowMs())));
    session_.Service();
    DropEvents(session_);
  } while (NowMs() < until);
}

void PageMouse::RecordTaken(const pc::DriverState& before) {
  if (!recorder_) return;
  const pc::DriverState& now = state();
  const bool moved = now.x != before.x || now.y != before.y;
  std::optional<pc::Button> pressed, released;
  for (size_t b = 0; b < now.buttons.size(); ++b) {
    if (now.buttons[b].down == before.buttons[b].down) continue;
    (now.buttons[b].down ? pressed : released) = static_cast<pc::Button>(b);
  }
  if (pending_click_) {
    const bool ends = !moved && !pressed && released == pending_click_->button;
    WritePendingClick(ends);
    if (ends) return;
  }
  if (moved && pressed) {
    pending_click_ = PendingClick{now.x, now.y, *pressed};
    return;
  }
  if (moved) recorder_->Move(now.x, now.y);
  if (pressed) recorder_->Press(*pressed);
  if (released) recorder_->Release(*released);
}

void PageMouse::WritePendingClick(bool released) {
  const PendingClick c = *pending_click_;
  pending_click_.reset();
  if (released) {
    recorder_->Click(c.x, c.y, c.button);
    return;
  }
  // No line takes a move and a press in one poll but a click.
  recorder_->Move(c.x, c.y);
  recorder_->Press(c.button);
}

void PageMouse::LivePoll() {
  session_.Yield();
  session_.TakeEvents(events_);
  if (pc::TakeOneAction(events_, *this, recorder_)) return;
  session_.Wait(kIdleWaitMs);
  session_.Service();
  session_.TakeEvents(events_);
  pc::TakeOneAction(events_, *this, recorder_);
}

Session::Session(const Command& request) : display_(*this) {
  app::ResetProgramState();
  pc::ReplayScript lesson;
  bool has_lesson = false;
  if (std::optional<pc::ReplayScriptResult> loaded =
          request.lesson ? TakeReadLesson() : std::nullopt) {
    if (loaded->script) {
      lesson = std::move(*loaded->script);
      has_lesson = true;
      SetPageData("lesson", "playing");
    } else {
      // The workbench goes on live, with the message in view.
      ShowMessage(loaded->error);
      SetPageData("lesson", "error");
    }
  }
  mouse_ = std::make_unique<PageMouse>(*this, std::move(lesson), has_lesson, request.pace_ms);
  std::string error;
  recorder_ = pc::SessionRecorder::Create(kSessionFile, error);
  if (recorder_) mouse_->SetRecorder(recorder_.get());
  SessionStarted(recorder_ ? recorder_->writing_path() : "");
  gfx::SetDisplay(&display_);
  pointer::SetMouseVector(mouse_.get());
}

Session::~Session() {
  pointer::SetMouseVector(nullptr);
  gfx::SetDisplay(nullptr);
  if (recorder_) recorder_->Discard();  // given up for another session
}

Command Session::Run() {
  app::ProgramEnd end;
  try {
    end = app::RunToEnd(kResourceDir);
  } catch (const SessionRestart& restart) {
    return restart.request;
  }
  // A lesson cut short by the program's end is over all the same.
  if (mouse_->playing_lesson()) LessonDone();
  // The last screen stays until the page asks for the next session; the
  // recording is complete.
  Present();
  ShowPointer(0, 0, false, false);
  mouse_->SetRecorder(nullptr);
  std::string recorded;
  if (recorder_ && recorder_->Finish()) recorded = kSessionFile;
  recorder_.reset();
  SessionEnded(recorded, end.exit.reason);
  for (;;) {
    WaitForPage(kIdleWaitMs);
    DropEvents(*this);
    const Command c = TakeCommand();
    if (c.kind == Command::Kind::kSavePicture) SavePicture(c.scale);
    if (c.kind == Command::Kind::kNewSession) return c;
  }
}

void Session::Yield() {
  Present();
  YieldToPage();
  last_turn_ms_ = NowMs();
}

void Session::Wait(int ms) {
  Present();
  WaitForPage(ms);
  last_turn_ms_ = NowMs();
}

bool Session::TurnDue() const { return NowMs() - last_turn_ms_ >= kFrameMs; }

void Session::Service() {
  for (Command c = TakeCommand(); c.kind != Command::Kind::kNone; c = TakeCommand()) {
    if (c.kind == Command::Kind::kSavePicture) SavePicture(c.scale);
    if (c.kind == Command::Kind::kNewSession) throw SessionRestart{c};
  }
}

void Session::TakeEvents(std::deque<pc::PointerEvent>& queue) { TakePointerEvents(queue); }

void Session::Present() {
  const auto& pixels = gfx::Screen().pixels;
  if (shown_.size() != pixels.size() ||
      std::memcmp(shown_.data(), pixels.data(), pixels.size()) != 0) {
    shown_.assign(pixels.begin(), pixels.end());
    ScreenChanged();
  }
  const pc::DriverState& m = mouse_->state();
  const bool visible = mouse_->PointerVisible();
  const bool scripted = mouse_->playing_lesson();
  if (m.x != shown_x_ || m.y != shown_y_ || visible != shown_visible_ ||
      scripted != shown_scripted_) {
    shown_x_ = m.x;
    shown_y_ = m.y;
    shown_visible_ = visible;
    shown_scripted_ = scripted;
    ShowPointer(m.x, m.y, visible, scripted);
  }
}

}  // namespace web
