#include "pc/session_mouse.h"

#include <algorithm>
#include <cstdio>

#include "os/process.h"
#include "pc/printable.h"
#include "pc/session_recorder.h"
#include "pc/signal_flag.h"

namespace pc {

namespace {

// A held last screen wakes this often, for the host's own events.
constexpr int kHeldWaitMs = 1000;

}  // namespace

SessionMouse::SessionMouse(MouseHost* host, std::optional<Lesson> lesson)
    : host_(host), lesson_(std::move(lesson)) {}

int32_t SessionMouse::hold_before_next_ms() const {
  if (!lesson_) return 0;
  const ReplayScript& s = lesson_->script;
  return used_up() ? s.final_hold_ms : s.actions.hold_ms(next_);
}

void SessionMouse::BeforeFunction(pointer::MouseFunction function) {
  // A lesson ends at a signal at any call; a live session at its next poll.
  if (playing_lesson()) ExitIfSignalled();
  if (host_) host_->Service();
  if (!IsButtonPoll(function)) return;
  EndIfAsked();
  if (playing_lesson()) {
    PlayLesson();
    if (playing_lesson()) return;
  }
  LivePoll();
}

void SessionMouse::OnPositionSet() {
  // A lesson's pointer is the driver's alone; the real one stays put.
  if (host_ && !playing_lesson()) host_->WarpPointer(state_.x, state_.y);
}

void SessionMouse::OnScriptEnd() { os::ExitProcess(os::Ending::kReplayEnd); }

void SessionMouse::EndIfAsked() {
  ExitIfSignalled();
  if (!host_) return;
  if (const std::optional<os::Ending> ending = host_->EndAsked()) os::ExitProcess(*ending);
}

void SessionMouse::Pause(int64_t ms) {
  if (!host_ || ms <= 0) return;
  const double until = host_->NowMs() + static_cast<double>(ms);
  for (double now = host_->NowMs(); now < until; now = host_->NowMs()) {
    host_->Wait(static_cast<int>(std::min<double>(until - now + 0.999, 1 << 30)), false);
    host_->Service();
    EndIfAsked();
  }
}

void SessionMouse::PlayLesson() {
  const Lesson& lesson = *lesson_;
  if (host_ && next_ > 0) host_->LessonReacted(next_);
  const bool holds = lesson.holds_without_pace || lesson.pace_ms > 0;
  // Before each action, and before the end: the pace and the waits.
  Pause(int64_t{lesson.pace_ms} + (holds ? hold_before_next_ms() : 0));
  if (!used_up()) {
    const DriverState before = state_;
    Take(lesson.script.actions[next_++]);
    RecordTaken(before);
    return;
  }
  // Without a host there is nothing to hold the last screen in.
  if (lesson.after == AfterLesson::kEnd || !host_) OnScriptEnd();
  lesson_done_ = true;
  if (recorder_ && pending_click_) WritePendingClick(false);
  host_->Service();
  host_->LessonDone();
  if (lesson.after == AfterLesson::kLive) return;
  // Only an ending asked (or a signal) ends the run from here.
  for (;;) {
    host_->Wait(kHeldWaitMs, false);
    host_->Service();
    EndIfAsked();
  }
}

void SessionMouse::Take(const ReplayAction& action) {
  switch (action.kind) {
    case ReplayAction::Kind::kMove:
      MoveTo(action.x, action.y);
      return;
    case ReplayAction::Kind::kPress:
      Press(action.button);
      return;
    case ReplayAction::Kind::kRelease:
      Release(action.button);
      return;
    case ReplayAction::Kind::kMoveAndPress:
      MoveTo(action.x, action.y);
      Press(action.button);
      return;
    case ReplayAction::Kind::kShot:
      TakeShot(action);
      return;
  }
}

// Out of line, as few lessons take a picture: the page compiles a function
// only when it is first called.
void SessionMouse::TakeShot(const ReplayAction& action) {
  // A picture asked for and not written must not pass for a good run.
  const ReplayScript& s = lesson_->script;
  const std::string& path = s.ShotPath(action);
  if (const os::WriteResult written = lesson_->write_shot(path, gfx::Screen()); !written) {
    const std::string message = "equipot: " + Printable(s.file_name) + ":" +
                                std::to_string(action.line) + ": cannot write " + Printable(path) +
                                ": " + written.error + "\n";
    std::fputs(message.c_str(), stderr);
    os::ExitProcess(os::Ending::kShotFailed);
  }
}

void SessionMouse::RecordTaken(const DriverState& before) {
  if (!recorder_) return;
  const DriverState& now = state_;
  const bool moved = now.x != before.x || now.y != before.y;
  std::optional<Button> pressed, released;
  for (size_t b = 0; b < now.buttons.size(); ++b) {
    if (now.buttons[b].down == before.buttons[b].down) continue;
    (now.buttons[b].down ? pressed : released) = static_cast<Button>(b);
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

void SessionMouse::StopRecording() {
  if (recorder_ && pending_click_) WritePendingClick(false);
  recorder_ = nullptr;
}

void SessionMouse::WritePendingClick(bool released) {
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

void SessionMouse::LivePoll() {
  if (!host_) return;
  host_->TakePointerEvents(events_);
  if (TakeOneAction(events_, *this, recorder_)) {
    host_->TookAction();
    return;
  }
  host_->Wait(host_->IdleWaitMs(), true);
  host_->Service();
  EndIfAsked();
  host_->TakePointerEvents(events_);
  if (TakeOneAction(events_, *this, recorder_)) host_->TookAction();
}

}  // namespace pc
