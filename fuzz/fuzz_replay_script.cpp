// Replay scripts. Any text is read or refused without a fault. A refusal
// names a line of the script and shows nothing that could garble a terminal.
// The actions read (lesson words become clicks), written back one per line
// with their waits, read back the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/property.h"
#include "pc/replay_script.h"

namespace {

using fuzz::Require;
using Kind = pc::ReplayAction::Kind;

constexpr std::string_view kFileName = "fuzz.replay";

const char* ButtonName(pc::Button b) {
  switch (b) {
    case pc::Button::kLeft:
      return "left";
    case pc::Button::kRight:
      return "right";
    case pc::Button::kMiddle:
      return "middle";
  }
  Require(false, "a known button");
  return "";
}

// Checks a refusal of the form "fuzz.replay:3: reason", where the number must lie between 1 and
// lines. A message with no digits after the colon leaves line at 0 and fails.
void CheckError(const std::string& error, int lines) {
  const std::string prefix = std::string(kFileName) + ":";
  Require(error.starts_with(prefix), "the message starts with the file name");
  size_t pos = prefix.size();
  int line = 0;
  for (; pos < error.size() && error[pos] >= '0' && error[pos] <= '9'; ++pos) {
    // Capping at lines + 1 keeps a long run of digits from overflowing int while still failing the
    // range check. With lines = 3, "12" gives 1, then min(12, 4) = 4, which is out of range.
    line = std::min(line * 10 + (error[pos] - '0'), lines + 1);
  }
  Require(line >= 1 && line <= lines, "the message names a line of the script");
  Require(error.compare(pos, 2, ": ") == 0 && error.size() > pos + 2, "a reason follows");
  for (const char c : error) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below; as
    // unsigned they pass, so only control bytes are refused.
    const auto u = static_cast<unsigned char>(c);
    Require(u >= 0x20 && u != 0x7F, "no control bytes in the message");
  }
}

void WriteWait(std::string& text, int32_t ms) {
  // A hold longer than kMaxPaceMs is split over several wait lines, full ones first and the
  // remainder last. Zero writes no line at all. The round trip therefore relies on the parser
  // adding up waits that follow each other.
  for (; ms > 0; ms -= std::min(ms, pc::kMaxPaceMs)) {
    text += "wait " + std::to_string(std::min(ms, pc::kMaxPaceMs)) + "\n";
  }
}

// The script that says the same in the plainest words, an action a line.
std::string Write(const pc::ReplayScript& script) {
  std::string text;
  const auto& actions = script.actions;
  for (size_t i = 0; i < actions.size(); ++i) {
    const pc::ReplayAction& a = actions[i];
    WriteWait(text, a.hold_ms);
    switch (a.kind) {
      case Kind::kMove:
        text += "move " + std::to_string(a.x) + " " + std::to_string(a.y);
        break;
      case Kind::kPress:
        text += std::string("press ") + ButtonName(a.button);
        break;
      case Kind::kRelease:
        text += std::string("release ") + ButtonName(a.button);
        break;
      case Kind::kMoveAndPress:
        text +=
            "click " + std::to_string(a.x) + " " + std::to_string(a.y) + " " + ButtonName(a.button);
        // A click is stored as two actions but written as one line. CheckScript has already shown
        // that the next action is the matching release with no hold of its own, so skipping it
        // loses nothing.
        ++i;  // its release
        break;
      case Kind::kShot:
        text += "shot " + script.ShotPath(a);
        break;
    }
    text += '\n';
  }
  // A wait after the last action has no action to carry it, so the script holds it separately.
  WriteWait(text, script.final_hold_ms);
  return text;
}

// Checks the rules that Write relies on, so it has to run before the script is written back.
void CheckScript(const pc::ReplayScript& script, int lines) {
  Require(script.file_name == kFileName, "the script keeps its file name");
  const auto& actions = script.actions;
  int previous_line = 0;
  size_t shots = 0;
  for (size_t i = 0; i < actions.size(); ++i) {
    const pc::ReplayAction& a = actions[i];
    Require(a.line >= 1 && a.line <= lines, "an action comes from a line of the script");
    // Equal line numbers are allowed, since one line can yield several actions, as a click does.
    Require(a.line >= previous_line, "actions come in the order of their lines");
    Require(a.hold_ms >= 0, "a hold is no negative time");
    Require(a.hold_ms == 0 || i == 0 || actions[i - 1].line < a.line,
            "a hold comes before the first action of a line");
    previous_line = a.line;
    if (a.kind == Kind::kMoveAndPress) {
      Require(i + 1 < actions.size(), "a click ends in a release");
      const pc::ReplayAction& release = actions[i + 1];
      Require(release.kind == Kind::kRelease && release.button == a.button &&
                  release.line == a.line && release.hold_ms == 0,
              "a click ends in the release of its button");
    }
    if (a.kind == Kind::kShot) {
      // Each shot's index must equal the number of shots before it. Together with the count after
      // the loop, this means no file name is skipped, shared or left over.
      Require(a.shot == shots++, "shots name their files in order");
      const std::string& path = script.ShotPath(a);
      Require(!path.empty() && path.find_first_of("#\n") == std::string::npos,
              "a shot names a file, without comment or line end");
      // The path is known to be non-empty here, so size() - 1 cannot wrap. If it holds no blanks,
      // both searches return npos, which passes.
      Require(
          path.find_first_of(" \t\r\v\f") != 0 && path.find_last_of(" \t\r\v\f") != path.size() - 1,
          "a shot's file name is trimmed");
      Require(path.front() != '/', "a shot's file is below the current folder");
      // Goes through the path one component at a time, comparing whole components: "a/../b" fails
      // at its second, while "..a" passes. After the last one, slash is path.size(), so start
      // moves past the end and the loop stops.
      for (size_t start = 0; start <= path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        Require(path.compare(start, slash - start, "..") != 0, "a shot's path does not go up");
        start = slash + 1;
      }
    }
  }
  Require(shots == script.shots.size(), "every file name is a shot's");
}

// Equal but for the lines the actions were written on.
bool SameActions(const pc::ReplayScript& a, const pc::ReplayScript& b) {
  if (a.actions.size() != b.actions.size() || a.shots != b.shots ||
      a.final_hold_ms != b.final_hold_ms) {
    return false;
  }
  for (size_t i = 0; i < a.actions.size(); ++i) {
    // Copies, so that the line numbers can be cleared before comparing. They may differ because
    // Write puts out no blank lines or comments and gives each wait a line of its own.
    pc::ReplayAction x = a.actions[i], y = b.actions[i];
    x.line = y.line = 0;
    if (!(x == y)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Counting starts at 1 because text without a newline is still one line; "a\nb" gives 2, and a
  // final newline adds an empty last line.
  int lines = 1;
  for (const char c : text) lines += c == '\n';

  const pc::ReplayScriptResult result = pc::ParseReplayScript(text, kFileName);
  if (!result.script) {
    CheckError(result.error, lines);
    return 0;
  }
  Require(result.error.empty(), "no message for a script read");
  CheckScript(*result.script, lines);

  const std::string written = Write(*result.script);
  const pc::ReplayScriptResult again = pc::ParseReplayScript(written, kFileName);
  Require(again.script && SameActions(*again.script, *result.script),
          "the actions written back read the same");
  return 0;
}
