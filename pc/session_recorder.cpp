#include "pc/session_recorder.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "pc/replay_script.h"

namespace pc {

std::unique_ptr<SessionRecorder> SessionRecorder::Create(const std::string& path,
                                                         std::string& error) {
  const os::SafeFileOptions options{.replace = true, .kept_suffix = std::string(kRecordingSuffix)};
  std::unique_ptr<os::SafeFile> file = os::SafeFile::Open(path, error, options);
  if (!file) {
    // The recording is made exclusively, so one left behind is looked for
    // only when it could not be made: it is what the user must deal with.
    std::string unused;
    if (const auto target = os::FindWriteTarget(path, unused); target && !target->direct) {
      const std::string recording = target->path + options.kept_suffix;
      struct stat st {};
      if (::lstat(recording.c_str(), &st) == 0) {
        error = recording +
                " is there already, left by a recording that did not end: replay it, rename it "
                "or remove it";
      }
    }
    return nullptr;
  }
  std::unique_ptr<SessionRecorder> r(new SessionRecorder(std::move(file)));
  r->Line("# equipot session: one action per button poll; replay with --replay");
  if (!r->file_->error().empty()) {
    error = r->file_->error();
    r->Discard();
    return nullptr;
  }
  return r;
}

namespace {

// A line of words and numbers written in place: recording an action
// allocates nothing until the line is kept.
class LineText {
 public:
  LineText& Word(std::string_view word) {
    Space();
    const size_t n = std::min(word.size(), text_.size() - size_);
    std::copy_n(word.data(), n, text_.data() + size_);
    size_ += n;
    return *this;
  }
  LineText& Number(int value) {
    Space();
    size_ = static_cast<size_t>(
        std::to_chars(text_.data() + size_, text_.data() + text_.size(), value).ptr - text_.data());
    return *this;
  }
  std::string_view view() const { return {text_.data(), size_}; }

 private:
  void Space() {
    if (size_ > 0 && size_ < text_.size()) text_[size_++] = ' ';
  }
  std::array<char, 40> text_{};  // "click -2147483648 -2147483648 middle"
  size_t size_ = 0;
};

}  // namespace

// One write per line (or per batch held): a session that ends abruptly
// leaves whole lines only.
void SessionRecorder::Line(std::string_view text) {
  if (holding_) {
    held_ += text;
    held_ += '\n';
    return;
  }
  std::string line(text);
  line += '\n';
  file_->Write(line);
}

void SessionRecorder::Flush() {
  if (held_.empty()) return;
  file_->Write(held_);
  held_.clear();
}

void SessionRecorder::Move(int x, int y) {
  Line(LineText().Word("move").Number(x).Number(y).view());
}
void SessionRecorder::Press(Button b) { Line(LineText().Word("press").Word(ButtonWord(b)).view()); }
void SessionRecorder::Release(Button b) {
  Line(LineText().Word("release").Word(ButtonWord(b)).view());
}
void SessionRecorder::Click(int x, int y, Button b) {
  Line(LineText().Word("click").Number(x).Number(y).Word(ButtonWord(b)).view());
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
