#include "web/session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/program.h"
#include "field/real6.h"
#include "os/process.h"
#include "pointer/int33.h"
#include "web/picture.h"

namespace web {

namespace {

// How long a poll that finds nothing waits for the page. Any event ends the
// wait at once; this only sets how often an idle page wakes.
constexpr int kIdleWaitMs = 1000;
// A long drawing hands the browser a turn this often.
constexpr double kFrameMs = 16;

// A lesson's text as the page stored it, never longer than the parser's
// limit and a byte; the messages name it by its file name, as the page does.
host::ReplayScriptResult LoadLesson(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {std::nullopt, name + ": cannot read the script"};
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return host::ParseReplayScript(text, name);
}

void DropEvents(Session& session) {
  std::deque<host::PointerEvent> dropped;
  session.TakeEvents(dropped);
}

}  // namespace

void PageDisplay::Refresh(const gfx::Framebuffer&) {
  if (NowMs() - last_turn_ms_ < kFrameMs) return;
  session_.Service();
  YieldToPage();
  last_turn_ms_ = NowMs();
}

PageMouse::PageMouse(Session& session, host::ReplayScript lesson, bool has_lesson, int pace_ms)
    : ScriptedMouse(std::move(lesson), OfferShot),
      session_(session),
      playing_lesson_(has_lesson),
      pace_ms_(std::max(0, pace_ms)) {}

void PageMouse::BeforeFunction(pointer::MouseFunction function) {
  session_.Service();
  if (!host::IsButtonPoll(function)) return;
  if (playing_lesson_ && !used_up()) {
    // The pause before each action; the real pointer has no say meanwhile.
    const double until = NowMs() + pace_ms_;
    do {
      WaitForPage(static_cast<int>(std::max(0.0, until - NowMs())));
      session_.Service();
      DropEvents(session_);
    } while (NowMs() < until);
    ScriptedMouse::BeforeFunction(function);
    return;
  }
  if (playing_lesson_) {
    playing_lesson_ = false;
    session_.Service();
    DropEvents(session_);
    LessonDone();
  }
  LivePoll();
}

void PageMouse::LivePoll() {
  YieldToPage();
  session_.TakeEvents(events_);
  if (host::TakeOneAction(events_, *this, recorder_)) return;
  WaitForPage(kIdleWaitMs);
  session_.Service();
  session_.TakeEvents(events_);
  host::TakeOneAction(events_, *this, recorder_);
}

Session::Session(const Command& request) : display_(*this) {
  app::ResetProgramState();
  host::ReplayScript lesson;
  bool has_lesson = false;
  if (!request.lesson_path.empty()) {
    host::ReplayScriptResult loaded = LoadLesson(request.lesson_path);
    if (loaded.script) {
      lesson = std::move(*loaded.script);
      has_lesson = true;
      SetPageData("lesson", "playing");
    } else {
      // The workbench goes on live, with the message in view.
      ShowMessage(loaded.error);
      SetPageData("lesson", "error");
    }
  }
  mouse_ = std::make_unique<PageMouse>(*this, std::move(lesson), has_lesson, request.pace_ms);
  std::string error;
  recorder_ = host::SessionRecorder::Create(kSessionFile, error);
  if (recorder_) mouse_->SetRecorder(recorder_.get());
  SessionStarted(has_lesson ? request.lesson_path : "", recorder_ ? recorder_->writing_path() : "");
  gfx::SetDisplay(&display_);
  pointer::SetMouseVector(mouse_.get());
}

Session::~Session() {
  pointer::SetMouseVector(nullptr);
  gfx::SetDisplay(nullptr);
  if (recorder_) recorder_->Discard();  // given up for another session
}

Command Session::Run() {
  try {
    app::RunProgram(kResourceDir);
  } catch (const os::ProcessExit& e) {
    if (e.code != 0) ShowMessage("equipot: exit code " + std::to_string(e.code));
  } catch (const field::FloatingPointOverflow& e) {
    ShowMessage(std::string("equipot: fatal error: ") + e.what());
  } catch (const SessionRestart& restart) {
    return restart.request;
  }
  // The last screen stays until the page asks for the next session; the
  // recording is complete.
  Present();
  ShowPointer(0, 0, false, false);
  mouse_->SetRecorder(nullptr);
  std::string recorded;
  if (recorder_ && recorder_->Finish()) recorded = kSessionFile;
  recorder_.reset();
  SessionEnded(recorded);
  for (;;) {
    WaitForPage(kIdleWaitMs);
    DropEvents(*this);
    const Command c = TakeCommand();
    if (c.kind == Command::Kind::kSavePicture) SavePicture();
    if (c.kind == Command::Kind::kNewSession) return c;
  }
}

void Session::Service() {
  Present();
  for (Command c = TakeCommand(); c.kind != Command::Kind::kNone; c = TakeCommand()) {
    if (c.kind == Command::Kind::kSavePicture) SavePicture();
    if (c.kind == Command::Kind::kNewSession) throw SessionRestart{c};
  }
}

void Session::TakeEvents(std::deque<host::PointerEvent>& queue) { TakePointerEvents(queue); }

void Session::Present() {
  const auto& pixels = gfx::Screen().pixels;
  if (shown_.size() != pixels.size() ||
      std::memcmp(shown_.data(), pixels.data(), pixels.size()) != 0) {
    shown_.assign(pixels.begin(), pixels.end());
    ScreenChanged();
  }
  const host::DriverState& m = mouse_->state();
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
