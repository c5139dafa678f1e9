#pragma once
// Replay scripts and lessons: the mouse of a run, written down one action
// per line. The whole script is checked before the run starts.
//
//   move X Y          the pointer goes to (X, Y), within the current range
//   press B           button B (left, right, middle) goes down
//   release B         ... and up
//   click X Y [B]     move and press B (default left), then release B
//   shot FILE         write the current screen to FILE (PNG): a relative
//                     name below the current folder, ending in .png
//
// Lesson words, each the clicks a student makes (lesson_words.h):
//
//   charge X Y VALUE  click the field at (X, Y), type VALUE on the keypad, OK
//   delete X Y        right click on (X, Y)
//   build POTENTIAL   the build button, type POTENTIAL, OK
//   demo [POTENTIAL]  the demonstration button, then OK (or POTENTIAL, OK)
//   task              the task button, its second page, OK
//   clear             the clear button
//   exit              the exit button
//   wait MS           with a pace, the screen is held MS milliseconds longer
//
// '#' starts a comment. Numbers are decimal, -32768..32767. A byte order
// mark at the start is passed over. A script holds at most kMaxScriptBytes,
// a line at most kMaxLineBytes; anything longer is refused.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/mouse_driver.h"

namespace host {

constexpr size_t kMaxScriptBytes = size_t{16} << 20;
constexpr size_t kMaxLineBytes = 4096;
// The longest pause a pace or a wait may ask for, in milliseconds.
constexpr int kMaxPaceMs = 60000;

// One action is taken per button poll of the program. A click becomes two:
// move-and-press, then the release.
// Small, so that a script's actions take about as much memory as its text.
struct ReplayAction {
  enum class Kind : uint8_t { kMove, kPress, kRelease, kMoveAndPress, kShot };
  Kind kind = Kind::kMove;
  Button button = Button::kLeft;  // kPress, kRelease, kMoveAndPress
  int16_t x = 0, y = 0;           // kMove, kMoveAndPress
  int32_t line = 0;               // where in the script it was written
  // With a pace: how much longer the screen is held before this action
  // (the wait lines before it).
  int32_t hold_ms = 0;
  uint32_t shot = 0;  // kShot: the index of its file name in ReplayScript::shots

  bool operator==(const ReplayAction&) const = default;
};

struct ReplayScript {
  std::string file_name;
  std::vector<ReplayAction> actions;
  std::vector<std::string> shots;  // the file names of the shot actions
  int32_t final_hold_ms = 0;       // the waits after the last action

  const std::string& ShotPath(const ReplayAction& a) const { return shots[a.shot]; }
};

struct ReplayScriptResult {
  std::optional<ReplayScript> script;
  std::string error;  // "FILE:LINE: expected ...", set when script is empty
};

// Whether a file name ends in ".png", in any case: a picture file's name.
bool EndsWithPng(std::string_view name);

// The script's words for the buttons. In the header, so that the recorder
// needs nothing of the reader (the window module links the recorder alone).
struct ButtonName {
  std::string_view name;
  Button button;
};
inline constexpr std::array<ButtonName, 3> kButtonNames{{
    {"left", Button::kLeft},
    {"right", Button::kRight},
    {"middle", Button::kMiddle},
}};

// The script's word for a button: left, right or middle.
constexpr std::string_view ButtonWord(Button b) {
  for (const ButtonName& n : kButtonNames) {
    if (n.button == b) return n.name;
  }
  return kButtonNames[0].name;
}

// Reads a script piece by piece, as it arrives (from a file, an inflated
// link, the page), holding no more than the unfinished line besides the
// actions, and stops at the first fault or limit. Messages name file_name
// and the line: "FILE:LINE: ...".
class ScriptReader {
 public:
  explicit ScriptReader(std::string file_name);

  // Reads the next piece. false once a fault has been found (the script is
  // too long, a line is wrong): feeding more is of no use.
  bool Feed(std::string_view chunk);
  // The script, or the first fault. Called once, after the last piece.
  ReplayScriptResult Finish();

  // Bytes fed so far (at most kMaxScriptBytes).
  size_t size() const { return size_; }
  // Bytes held for the unfinished line, however it came in pieces.
  size_t held_bytes() const { return pending_.capacity(); }

 private:
  bool Line(std::string_view line);
  bool LineTooLong(int line);
  bool Fail(int line, const std::string& why);

  ReplayScript script_;
  std::string pending_;  // the line not yet ended
  size_t size_ = 0;
  int line_number_ = 0;
  int32_t hold_ms_ = 0;  // waits not yet given to an action
  std::string error_;
};

ReplayScriptResult ParseReplayScript(std::string_view text, std::string_view file_name);
// A file read piece by piece, as scripts are. Opening a FIFO waits for its
// writer; a signal (signals.h) ends the waiting and the reading as it ends a
// run.
class ScriptFile {
 public:
  explicit ScriptFile(const std::string& path);
  ~ScriptFile();
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  // The next piece; empty at the end of the file, or when it cannot be read.
  std::string_view Next();
  // Why the file could not be opened or read (the system's reason); empty
  // while all is well.
  const std::string& error() const { return error_; }
  // A regular file's size, known before it is read.
  std::optional<uint64_t> regular_size() const { return regular_size_; }

 private:
  int fd_ = -1;
  std::string error_;
  std::optional<uint64_t> regular_size_;
  std::vector<char> buffer_;
};

// The messages of a file that is too long for a script, or cannot be read.
std::string ScriptTooLong(std::string_view path, uint64_t size);
std::string CannotRead(std::string_view path, const std::string& why);

// Reads and parses the file as a stream, never holding more than the limits;
// an unreadable file is an error too.
ReplayScriptResult LoadReplayScript(const std::string& path);

}  // namespace host
