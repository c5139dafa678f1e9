#include "pc/session_run.h"

#include "pointer/int33.h"

namespace pc {

namespace {

// What went wrong, said out of line: a session that went well runs none of
// it, and the page compiles a function only when it is first called.
[[gnu::noinline]] void NoteFaults(SessionEnd& s) {
  if (!s.end.fatal_error.empty()) s.faults.push_back("fatal error: " + s.end.fatal_error);
  if (!s.graphics_started) {
    s.faults.push_back("graphics did not start: " + gfx::State().init_error);
  }
}
[[gnu::noinline]] void NoteUnkept(os::WriteResult& recording, const std::string& written) {
  recording.error += "; what was recorded is in " + written;
}

}  // namespace

SessionEnd RunSession(const std::string& resource_dir, gfx::Display& display, SessionMouse& mouse,
                      SessionRecorder* recorder) {
  gfx::SetDisplay(&display);
  mouse.SetRecorder(recorder);
  pointer::SetMouseVector(&mouse);
  SessionEnd s;
  s.end = app::RunToEnd(resource_dir);
  s.graphics_started = !gfx::State().init_failed;
  mouse.StopRecording();
  pointer::SetMouseVector(nullptr);
  gfx::SetDisplay(nullptr);
  if (!s.end.fatal_error.empty() || !s.graphics_started) NoteFaults(s);
  if (!recorder) return s;
  // The new recording takes the old one's place only after a session ran.
  if (s.graphics_started && s.end.exit.reason != os::Ending::kRestart) {
    const std::string recording = recorder->writing_path();
    s.recording = recorder->Finish();
    if (!s.recording) NoteUnkept(s.recording, recording);
  } else {
    recorder->Discard();
  }
  return s;
}

}  // namespace pc
