/*
 * Turns the text of a mouse script into a list of actions, or into one message that names the
 * file, the line and what was expected there. Bytes from memory or from a descriptor go through
 * ScriptReader::Feed, which cuts them into lines and gives each to a fresh LineParser; that takes
 * words from the front and appends to the reader's action list. The first error is kept and stops
 * further feeding. Finish must come last, since it parses a final line without a newline and moves
 * the result out.
 */
#include "host/replay_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "host/printable.h"
#include "host/signals.h"

namespace host {

namespace {

// Closes the descriptor however its scope is left, by a return or an exception. It must not be
// copied, as each copy would close the same descriptor.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() { ::close(fd); }
};

// '\n' is absent because lines are split at it beforehand; '\r' is here so that lines ending in CR
// LF parse like others.
constexpr std::string_view kSpace = " \t\r\v\f";

struct ButtonName {
  std::string_view name;
  Button button;
};
constexpr std::array<ButtonName, 3> kButtonNames{{
    {"left", Button::kLeft},
    {"right", Button::kRight},
    {"middle", Button::kMiddle},
}};

}  // namespace

std::string_view ButtonWord(Button b) {
  for (const ButtonName& n : kButtonNames) {
    if (n.button == b) return n.name;
  }
  // A value outside the table falls back to "left".
  return kButtonNames[0].name;
}

namespace {

std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(kSpace);
  // Without this return, a blank string would pass npos to substr, which throws.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// The words of one line, taken from the front.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}

  // The next word; empty at the end of the line.
  std::string_view Next() {
    rest_ = Trimmed(rest_);
    // The last word has no space after it, so npos is lowered to the remaining size, which
    // remove_prefix requires. "move 3 4" gives end 4, the word "move" and the rest " 3 4".
    const size_t end = std::min(rest_.find_first_of(kSpace), rest_.size());
    const std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return word;
  }
  std::string_view Rest() const { return Trimmed(rest_); }

 private:
  std::string_view rest_;
};

std::string Found(std::string_view word) {
  return word.empty() ? "the end of the line" : Quoted(word);
}

// Parses one line into actions; returns what was expected when it cannot.
class LineParser {
 public:
  LineParser(std::string_view line, int line_number, std::vector<ReplayAction>& out)
      : words_(line), line_(line_number), out_(out) {}

  // An empty optional means success, also for a blank or comment-only line, which adds nothing.
  // Actions are appended after the whole line has been checked, so a faulty line leaves none
  // behind.
  std::optional<std::string> Parse() {
    const std::string_view word = words_.Next();
    if (word.empty()) return std::nullopt;
    ReplayAction a;
    a.line = line_;
    if (word == "move") {
      a.kind = ReplayAction::Kind::kMove;
      if (auto e = Number("X", a.x)) return e;
      if (auto e = Number("Y", a.y)) return e;
      if (auto e = End("move X Y")) return e;
      out_.push_back(a);
    } else if (word == "press" || word == "release") {
      a.kind = word == "press" ? ReplayAction::Kind::kPress : ReplayAction::Kind::kRelease;
      // Within this class the name means the member below, from word to button, not the free
      // function that goes the other way.
      if (auto e = ButtonWord(words_.Next(), a.button)) return e;
      if (auto e = End(word == "press" ? "press B" : "release B")) return e;
      out_.push_back(a);
    } else if (word == "click") {
      a.kind = ReplayAction::Kind::kMoveAndPress;
      if (auto e = Number("X", a.x)) return e;
      if (auto e = Number("Y", a.y)) return e;
      // A missing button keeps the action's default, kLeft; the empty word must not reach
      // ButtonWord, which would refuse it.
      if (const std::string_view b = words_.Next(); !b.empty()) {
        if (auto e = ButtonWord(b, a.button)) return e;
      }
      if (auto e = End("click X Y [B]")) return e;
      // The copy keeps the button and the line. "click 10 20 right" becomes a right press at (10,
      // 20), then a right release with its unused position zeroed.
      ReplayAction release = a;
      release.kind = ReplayAction::Kind::kRelease;
      release.x = release.y = 0;
      out_.push_back(a);
      out_.push_back(release);
    } else if (word == "shot") {
      a.kind = ReplayAction::Kind::kShot;
      // Taking the rest instead of one word lets a name contain spaces. Text from '#' on has
      // already been cut off.
      a.path = std::string(words_.Rest());
      if (a.path.empty()) return "expected a file name after shot";
      // A control byte (a NUL above all) would make the path name another file.
      for (const char c : a.path) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast, UTF-8 names
        // would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          return "expected a file name without control characters after shot";
        }
      }
      out_.push_back(a);
    } else {
      return "expected move, press, release, click or shot, found " + Quoted(word);
    }
    return std::nullopt;
  }

 private:
  std::optional<std::string> Number(std::string_view name, int16_t& value) {
    const std::string_view word = words_.Next();
    int16_t v = 0;
    // "40000" fails through ec, and "12px" parses as 12 but stops short of the word's end. Both
    // are refused, and value stays untouched.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) {
      return "expected " + std::string(name) + ", a whole number from -32768 to 32767, found " +
             Found(word);
    }
    value = v;
    return std::nullopt;
  }

  std::optional<std::string> ButtonWord(std::string_view word, Button& button) {
    for (const ButtonName& n : kButtonNames) {
      if (word == n.name) {
        button = n.button;
        return std::nullopt;
      }
    }
    return "expected a button, left, right or middle, found " + Found(word);
  }

  std::optional<std::string> End(std::string_view form) {
    const std::string_view extra = words_.Next();
    if (extra.empty()) return std::nullopt;
    return "expected the end of the line after " + std::string(form) + ", found " + Quoted(extra);
  }

  Words words_;
  int line_;
  std::vector<ReplayAction>& out_;
};

// Reads a script piece by piece, so that no more than the limits is ever
// held, and stops at the first fault.
class ScriptReader {
 public:
  explicit ScriptReader(std::string_view file_name) { script_.file_name = file_name; }

  // false once a fault has been found.
  bool Feed(std::string_view bytes) {
    if (!error_.empty()) return false;
    // size_ never exceeds the limit, so this subtraction cannot wrap. The piece passed on below
    // fits exactly, so the recursion goes one level deep.
    if (bytes.size() > kMaxScriptBytes - size_) {
      // What fits is read first, so that the message names the line where
      // the limit was passed (unless an earlier line is wrong).
      if (!Feed(bytes.substr(0, kMaxScriptBytes - size_))) return false;
      return Fail(line_number_ + 1, "the script goes on past " + std::to_string(kMaxScriptBytes) +
                                        " bytes, the most a script may hold");
    }
    size_ += bytes.size();
    pending_.append(bytes);
    size_t start = 0;
    for (size_t newline; (newline = pending_.find('\n', start)) != std::string::npos;
         start = newline + 1) {
      // The view points into pending_, which must stay unchanged until the loop ends. With "mo"
      // held, the piece "ve 1 2\npre" yields the line "move 1 2" and leaves "pre".
      if (!Line(std::string_view(pending_).substr(start, newline - start))) return false;
    }
    pending_.erase(0, start);
    // Checked here too, so that input without newlines is refused early instead of piling up.
    if (pending_.size() > kMaxLineBytes) return LineTooLong(line_number_ + 1);
    return true;
  }

  ReplayScriptResult Finish() {
    // The return value can be ignored, because a failure sets error_, tested next.
    if (error_.empty() && !pending_.empty()) Line(pending_);
    if (!error_.empty()) return {std::nullopt, error_};
    return {std::move(script_), {}};
  }

 private:
  bool Line(std::string_view line) {
    // Counted first, so messages number lines from 1. The length check below includes comments and
    // any byte order mark.
    ++line_number_;
    if (line.size() > kMaxLineBytes) return LineTooLong(line_number_);
    // The byte order mark that some editors put at the start of a text file.
    if (line_number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    line = line.substr(0, line.find('#'));
    if (auto error = LineParser(line, line_number_, script_.actions).Parse()) {
      return Fail(line_number_, *error);
    }
    return true;
  }
  bool LineTooLong(int line) {
    return Fail(line, "a line longer than " + std::to_string(kMaxLineBytes) +
                          " bytes, the most a line may hold");
  }
  bool Fail(int line, const std::string& why) {
    // A non-empty error_ is also the flag that stops Feed and Finish from parsing more.
    error_ = Printable(script_.file_name) + ":" + std::to_string(line) + ": " + why;
    return false;
  }

  ReplayScript script_;
  std::string pending_;  // the line not yet ended
  size_t size_ = 0;
  int line_number_ = 0;
  std::string error_;
};

}  // namespace

ReplayScriptResult ParseReplayScript(std::string_view text, std::string_view file_name) {
  ScriptReader reader(file_name);
  reader.Feed(text);
  return reader.Finish();
}

ReplayScriptResult LoadReplayScript(const std::string& path) {
  // The error number is passed in because building the message could change errno.
  auto failure = [&path](int err) {
    return ReplayScriptResult{std::nullopt,
                              Printable(path) + ": cannot read the script: " + std::strerror(err)};
  };
  // Opening a FIFO waits for its writer; a signal ends the wait.
  int fd;
  while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
    ExitIfSignalled();
  }
  if (fd < 0) return failure(errno);
  const FileDescriptor file{fd};
  // A file known to be too long is refused without reading it.
  struct stat st {};
  // Only a regular file's size tells how much will come. For anything else, or if fstat fails,
  // Feed still enforces the limit.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) > kMaxScriptBytes) {
    return ReplayScriptResult{std::nullopt,
                              Printable(path) + ": the script holds " + std::to_string(st.st_size) +
                                  " bytes, more than the " + std::to_string(kMaxScriptBytes) +
                                  " a script may hold"};
  }
  ScriptReader reader(path);
  std::array<char, 65536> buffer;
  for (;;) {
    ExitIfSignalled();
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(errno);  // a directory opens, and fails only here
    }
    // A refused piece ends the reading; Finish then returns the stored message.
    if (!reader.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)))) break;
  }
  return reader.Finish();
}

}  // namespace host
