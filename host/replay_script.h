#pragma once
// Replay scripts: the mouse of a headless run, written down one action per
// line. The whole script is checked before the run starts.
//
//   move X Y        the pointer goes to (X, Y), within the current range
//   press B         button B (left, right, middle) goes down
//   release B       ... and up
//   click X Y [B]   move and press B (default left), then release B
//   shot FILE       write the current screen to FILE (PNG)
//
// '#' starts a comment. Numbers are decimal, -32768..32767. A byte order
// mark at the start is passed over. A script holds at most kMaxScriptBytes,
// a line at most kMaxLineBytes; anything longer is refused.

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

// One action is taken per button poll of the program. A click becomes two:
// move-and-press, then the release.
struct ReplayAction {
  enum class Kind : uint8_t { kMove, kPress, kRelease, kMoveAndPress, kShot };
  Kind kind = Kind::kMove;
  int16_t x = 0, y = 0;           // kMove, kMoveAndPress
  Button button = Button::kLeft;  // kPress, kRelease, kMoveAndPress
  std::string path;               // kShot
  int line = 0;                   // where in the script it was written

  bool operator==(const ReplayAction&) const = default;
};

struct ReplayScript {
  std::string file_name;
  std::vector<ReplayAction> actions;
};

struct ReplayScriptResult {
  std::optional<ReplayScript> script;
  std::string error;  // "FILE:LINE: expected ...", set when script is empty
};

// The script's word for a button: left, right or middle.
std::string_view ButtonWord(Button b);

ReplayScriptResult ParseReplayScript(std::string_view text, std::string_view file_name);
// Reads and parses the file as a stream, never holding more than the limits;
// an unreadable file is an error too. A signal (signals.h) ends the reading
// as it ends a run.
ReplayScriptResult LoadReplayScript(const std::string& path);

}  // namespace host
