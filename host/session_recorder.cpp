/*
 * Writes a session's mouse actions as text lines, each passed through Line to a file the recorder
 * owns.
 */
#include "host/session_recorder.h"

#include "host/replay_script.h"

namespace host {

std::unique_ptr<SessionRecorder> SessionRecorder::Create(const std::string& path) {
  // Mode "w" empties an existing file, so an earlier recording at this path is lost here.
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return nullptr;
  std::unique_ptr<SessionRecorder> r(new SessionRecorder(f));
  r->Line("# equipot session: one action per button poll; replay with --replay");
  return r;
}

// file_ is never null: the constructor is private and Create calls it only after fopen succeeds.
SessionRecorder::~SessionRecorder() { std::fclose(file_); }

// Each line is flushed, so a session that ends abruptly still leaves a script.
void SessionRecorder::Line(const std::string& text) {
  std::fputs(text.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void SessionRecorder::Move(int x, int y) {
  Line("move " + std::to_string(x) + " " + std::to_string(y));
}
void SessionRecorder::Press(Button b) { Line("press " + std::string(ButtonWord(b))); }
void SessionRecorder::Release(Button b) { Line("release " + std::string(ButtonWord(b))); }

}  // namespace host
