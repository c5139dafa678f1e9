#pragma once
// --record: every action the real mouse driver takes is written as a line of
// a replay script, so that a recorded lesson replays to the same screens.
// While the session runs the lines go, one write each, to FILE.recording
// beside FILE, and FILE itself is left as it was; when the session ends in
// order the recording is renamed over FILE. After a crash or kill -9,
// FILE.recording holds every action up to the last button poll.

#include <memory>
#include <string>
#include <string_view>

#include "os/safe_file.h"
#include "pc/mouse_driver.h"

namespace pc {

constexpr std::string_view kRecordingSuffix = ".recording";

class SessionRecorder {
 public:
  // nullptr, with the reason in error, when the recording cannot be started
  // (among others: an unfinished recording is there already).
  static std::unique_ptr<SessionRecorder> Create(const std::string& path, std::string& error);

  void Move(int x, int y);
  void Press(Button b);
  void Release(Button b);
  // A move and a press in one poll, then the release in the next: what a
  // script's click does (the real pointer moves first, then presses).
  void Click(int x, int y, Button b);

  // The session ended in order: the recording becomes FILE. On failure
  // (a write or the rename failed), FILE stays as it was and whatever was
  // recorded stays in writing_path().
  os::WriteResult Finish();
  // Nothing worth keeping was recorded (graphics never started): the
  // recording goes, FILE stays as it was.
  void Discard();

  // Lines held until Flush, for a host whose file writes cost more than a
  // line is worth (the page's, in memory, flushed before each of its turns,
  // where the page reads the recording).
  void HoldLines() { holding_ = true; }
  void Flush();

  // Where the lines go until Finish.
  const std::string& writing_path() const { return file_->writing_path(); }

 private:
  explicit SessionRecorder(std::unique_ptr<os::SafeFile> file) : file_(std::move(file)) {}
  void Line(std::string_view text);
  std::unique_ptr<os::SafeFile> file_;
  bool holding_ = false;
  std::string held_;
};

}  // namespace pc
