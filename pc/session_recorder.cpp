#include "pc/session_recorder.h"

#include <sys/stat.h>

#include "pc/replay_script.h"

namespace pc {

std::unique_ptr<SessionRecorder> SessionRecorder::Create(const std::string& path,
                                                         std::string& error) {
  const os::SafeFileOptions options{.replace = true, .kept_suffix = std::string(kRecordingSuffix)};
  if (const auto target = os::FindWriteTarget(path, error); target && !target->direct) {
    const std::string recording = target->path + options.kept_suffix;
    struct stat st {};
    if (::lstat(recording.c_str(), &st) == 0) {
      error = recording +
              " is there already, left by a recording that did not end: replay it, rename it or "
              "remove it";
      return nullptr;
    }
  }
  std::unique_ptr<os::SafeFile> file = os::SafeFile::Open(path, error, options);
  if (!file) return nullptr;
  std::unique_ptr<SessionRecorder> r(new SessionRecorder(std::move(file)));
  r->Line("# equipot session: one action per button poll; replay with --replay");
  if (!r->file_->error().empty()) {
    error = r->file_->error();
    r->Discard();
    return nullptr;
  }
  return r;
}

// One write per line (or per batch held): a session that ends abruptly
// leaves whole lines only.
void SessionRecorder::Line(std::string text) {
  text += '\n';
  if (holding_) {
    held_ += text;
    return;
  }
  file_->Write(text);
}

void SessionRecorder::Flush() {
  if (held_.empty()) return;
  file_->Write(held_);
  held_.clear();
}

void SessionRecorder::Move(int x, int y) {
  Line("move " + std::to_string(x) + " " + std::to_string(y));
}
void SessionRecorder::Press(Button b) { Line("press " + std::string(ButtonWord(b))); }
void SessionRecorder::Release(Button b) { Line("release " + std::string(ButtonWord(b))); }
void SessionRecorder::Click(int x, int y, Button b) {
  Line("click " + std::to_string(x) + " " + std::to_string(y) + " " + std::string(ButtonWord(b)));
}

os::WriteResult SessionRecorder::Finish() {
  Flush();
  return file_->Commit();
}

void SessionRecorder::Discard() {
  held_.clear();
  file_->Discard();
}

}  // namespace pc
