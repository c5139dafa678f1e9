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
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/mouse_driver.h"

namespace pc {

constexpr size_t kMaxScriptBytes = size_t{16} << 20;
constexpr size_t kMaxLineBytes = 4096;
// The longest pause a pace or a wait may ask for, in milliseconds, and the
// pause before each action of a shown replay or a lesson that gives none.
constexpr int kMaxPaceMs = 60000;
constexpr int kDefaultPaceMs = 200;

// One action is taken per button poll of the program. A click becomes two:
// move-and-press, then the release. What the mouse takes, and tests compare;
// a script holds its actions compactly (ReplayActions).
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

// A script's actions, about six bytes each, so that a script of the limit
// takes less memory than its text: kind and button in a byte, x and y (or
// a shot's index) in four, and the line as a step from the action before.
// The rare rest (holds, long steps) lies in side tables. The store grows in
// chunks of a fixed size: no doubling, nothing copied as it grows.
class ReplayActions {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ReplayAction;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ReplayAction;

    Iterator() = default;
    Iterator(const ReplayActions* actions, size_t at) : actions_(actions), at_(at) {}
    ReplayAction operator*() const { return (*actions_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++at_;
      return was;
    }
    bool operator==(const Iterator& o) const { return at_ == o.at_; }

   private:
    const ReplayActions* actions_ = nullptr;
    size_t at_ = 0;
  };
  using value_type = ReplayAction;
  using iterator = Iterator;
  using const_iterator = Iterator;

  // Actions come in the order of their lines: a line before the last one
  // is kept too, as a long step. Fields the kind does not use are not kept.
  void push_back(const ReplayAction& a);
  // With a pace, the screen is held ms longer before action i.
  void SetHold(size_t i, int32_t ms);

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ReplayAction operator[](size_t i) const;
  int32_t line(size_t i) const;
  int32_t hold_ms(size_t i) const;
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }

  // The bytes the store holds (what it has allocated).
  size_t bytes() const;

  bool operator==(const ReplayActions& o) const;
  bool operator==(const std::vector<ReplayAction>& o) const;

 private:
  struct Packed {
    uint8_t code;   // the kind, and the button above it
    uint8_t step;   // the line less the line before; kFarStep: in far_lines_
    uint16_t a, b;  // x and y, or the shot's index
  };
  static_assert(sizeof(Packed) == 6);
  static constexpr size_t kChunk = 8192;
  static constexpr size_t kMarkEvery = 64;  // actions per line mark
  static constexpr uint8_t kFarStep = 255;
  struct Indexed {
    uint32_t at;
    int32_t value;
  };
  static int32_t Find(const std::vector<Indexed>& table, size_t i, int32_t otherwise);

  std::vector<std::vector<Packed>> chunks_;
  std::vector<int32_t> marks_;      // the line of every kMarkEvery-th action
  std::vector<Indexed> far_lines_;  // the lines of actions too far from the one before
  std::vector<Indexed> holds_;      // the holds that are not 0
  size_t size_ = 0;
  int32_t last_line_ = 0;
};

struct ReplayScript {
  std::string file_name;
  ReplayActions actions;
  std::vector<std::string> shots;  // the file names of the shot actions
  int32_t final_hold_ms = 0;       // the waits after the last action

  const std::string& ShotPath(const ReplayAction& a) const { return shots[a.shot]; }
  // The bytes the script holds beyond its own struct.
  size_t bytes() const;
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

}  // namespace pc
