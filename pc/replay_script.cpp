/*
 * Turns a text script of pointer commands into a compact list of timed pointer actions. ScriptFile
 * hands out a file's bytes in pieces, ScriptReader joins them into lines, and LineParser appends a
 * line's actions to the script, spelling out the larger commands as clicks on the toolbar and
 * keypad. Waits gather in the reader until an action comes to carry them. The first error ends the
 * reading, and Finish then returns its text instead of a script.
 */
#include "pc/replay_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "pc/lesson_words.h"
#include "pc/printable.h"
#include "pc/signal_flag.h"

namespace pc {

namespace {

// No '\n', since Feed splits at it; '\r' is here so that lines ending in CR LF read the same.
constexpr std::string_view kSpace = " \t\r\v\f";

}  // namespace

bool EndsWithPng(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".png";
}

// Packs an action into a few small fields: kind and button share a byte, the line number becomes a
// step from the action before, and a hold goes to a table of its own. Once a chunk is full the
// next action starts a new one, so full chunks are not copied as the script grows.
void ReplayActions::push_back(const ReplayAction& a) {
  if (chunks_.empty() || chunks_.back().size() == kChunk) {
    chunks_.emplace_back();
    // The first chunk grows as a small script needs; the rest are whole.
    chunks_.back().reserve(chunks_.size() == 1 ? 16 : kChunk);
  }
  std::vector<Packed>& chunk = chunks_.back();
  if (chunk.size() == chunk.capacity()) chunk.reserve(std::min(kChunk, 2 * chunk.capacity()));
  const auto i = static_cast<uint32_t>(size_);
  Packed p{};
  p.code = static_cast<uint8_t>(static_cast<uint8_t>(a.kind) | static_cast<uint8_t>(a.button) << 4);
  // A step that is negative or not below kFarStep stores kFarStep as a marker and the full line in
  // far_lines_. Actions come in index order, which keeps that table sorted for Find.
  const int64_t step = int64_t{a.line} - last_line_;
  if (step >= 0 && step < kFarStep) {
    p.step = static_cast<uint8_t>(step);
  } else {
    p.step = kFarStep;
    far_lines_.push_back({i, a.line});
  }
  if (a.kind == ReplayAction::Kind::kShot) {
    // A shot has no position, so its 32-bit index takes both coordinate fields: 65538 is a = 2, b
    // = 1.
    p.a = static_cast<uint16_t>(a.shot);
    p.b = static_cast<uint16_t>(a.shot >> 16);
  } else {
    p.a = static_cast<uint16_t>(a.x);
    p.b = static_cast<uint16_t>(a.y);
  }
  chunk.push_back(p);
  if (i % kMarkEvery == 0) marks_.push_back(a.line);
  last_line_ = a.line;
  ++size_;
  SetHold(i, a.hold_ms);
}

// Keeps holds_ sorted by action index, one entry an action, and without zeros, since hold_ms reads
// a missing entry as 0. Setting 0 therefore removes an entry. Line calls this after push_back to
// put the gathered wait on a line's first action.
void ReplayActions::SetHold(size_t i, int32_t ms) {
  const auto at = std::lower_bound(holds_.begin(), holds_.end(), i,
                                   [](const Indexed& h, size_t n) { return h.at < n; });
  if (at != holds_.end() && at->at == i) {
    if (ms != 0) {
      at->value = ms;
    } else {
      holds_.erase(at);
    }
  } else if (ms != 0) {
    holds_.insert(at, {static_cast<uint32_t>(i), ms});
  }
}

int32_t ReplayActions::Find(const std::vector<Indexed>& table, size_t i, int32_t otherwise) {
  const auto at = std::lower_bound(table.begin(), table.end(), i,
                                   [](const Indexed& e, size_t n) { return e.at < n; });
  return at != table.end() && at->at == i ? at->value : otherwise;
}

int32_t ReplayActions::line(size_t i) const {
  const size_t mark = i / kMarkEvery * kMarkEvery;
  int32_t line = marks_[mark / kMarkEvery];
  for (size_t j = mark + 1; j <= i; ++j) {
    const Packed& p = chunks_[j / kChunk][j % kChunk];
    line = p.step == kFarStep ? Find(far_lines_, j, line) : line + p.step;
  }
  return line;
}

int32_t ReplayActions::hold_ms(size_t i) const { return Find(holds_, i, 0); }

// Returns a copy unpacked from the fields and the side tables, not a reference. i must be below
// size_, as nothing here checks it.
ReplayAction ReplayActions::operator[](size_t i) const {
  const Packed& p = chunks_[i / kChunk][i % kChunk];
  ReplayAction a;
  a.kind = static_cast<ReplayAction::Kind>(p.code & 0x0F);
  a.button = static_cast<Button>(p.code >> 4);
  if (a.kind == ReplayAction::Kind::kShot) {
    a.shot = p.a | uint32_t{p.b} << 16;
  } else {
    a.x = static_cast<int16_t>(p.a);
    a.y = static_cast<int16_t>(p.b);
  }
  a.line = line(i);
  a.hold_ms = hold_ms(i);
  return a;
}

size_t ReplayActions::bytes() const {
  size_t n = chunks_.capacity() * sizeof(chunks_[0]) + marks_.capacity() * sizeof(marks_[0]) +
             far_lines_.capacity() * sizeof(Indexed) + holds_.capacity() * sizeof(Indexed);
  for (const std::vector<Packed>& chunk : chunks_) n += chunk.capacity() * sizeof(Packed);
  return n;
}

bool ReplayActions::operator==(const ReplayActions& o) const {
  if (size_ != o.size_) return false;
  for (size_t i = 0; i < size_; ++i) {
    if ((*this)[i] != o[i]) return false;
  }
  return true;
}

bool ReplayActions::operator==(const std::vector<ReplayAction>& o) const {
  return size_ == o.size() && std::equal(o.begin(), o.end(), begin());
}

size_t ReplayScript::bytes() const {
  size_t n = actions.bytes() + file_name.capacity() + shots.capacity() * sizeof(std::string);
  for (const std::string& s : shots) n += s.capacity();
  return n;
}

namespace {

std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // A character that is not a space exists by now, so the second search finds one. "  a b " has
  // first 2 and last 4, which gives "a b".
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// The words of one line, taken from the front.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}

  // The next word; empty at the end of the line.
  std::string_view Next() {
    rest_ = Trimmed(rest_);
    // The last word has no space after it: npos is cut to the size of the rest, which also keeps
    // remove_prefix in range.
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

std::string Span(int16_t lo, int16_t hi) { return std::to_string(lo) + ".." + std::to_string(hi); }
std::string Area(const app::Box& b) { return "x " + Span(b.x1, b.x2) + ", y " + Span(b.y1, b.y2); }
std::string At(int16_t x, int16_t y) {
  return std::string("(")
      .append(std::to_string(x))
      .append(", ")
      .append(std::to_string(y))
      .append(")");
}

// What is wrong with a shot's file name, if anything. A script may come from
// a stranger (a lesson opened by a double click, a link), so a shot writes
// only a picture below the current folder.
std::optional<std::string> ShotNameFault(std::string_view name) {
  if (name.empty()) return "expected a file name after shot";
  // A control byte (a NUL above all) would make the path name another file.
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return "expected a file name without control characters after shot";
    }
  }
  const std::string below = "a shot is written below the current folder, and " + Quoted(name);
  if (name.front() == '/') return below + " is an absolute path";
  // Compares whole pieces between slashes, so "a/../b.png" is refused here and "a..b.png" is not.
  // The bound is <= so that the piece after the last slash is looked at, even an empty one; start
  // then passes the size and the loop ends.
  for (size_t start = 0; start <= name.size();) {
    const size_t slash = std::min(name.find('/', start), name.size());
    if (name.substr(start, slash - start) == "..") return below + " goes up out of it with \"..\"";
    start = slash + 1;
  }
  if (!EndsWithPng(name)) {
    return "a shot writes a PNG picture, and " + Quoted(name) + " does not end in .png";
  }
  return std::nullopt;
}

// Parses one line into actions; returns what was expected when it cannot.
class LineParser {
 public:
  LineParser(std::string_view line, int line_number, ReplayScript& out, int32_t& wait_ms)
      : words_(line), line_(line_number), out_(out), wait_ms_(wait_ms) {}

  // Each command checks its whole line before it appends anything, so a faulty line adds no
  // action. A blank or comment-only line gives no word and is no error.
  std::optional<std::string> Parse() {
    const std::string_view word = words_.Next();
    if (word.empty()) return std::nullopt;
    if (word == "move") {
      ReplayAction a = Action(ReplayAction::Kind::kMove);
      if (auto e = Number("X", a.x)) return e;
      if (auto e = Number("Y", a.y)) return e;
      if (auto e = End("move X Y")) return e;
      out_.actions.push_back(a);
    } else if (word == "press" || word == "release") {
      ReplayAction a =
          Action(word == "press" ? ReplayAction::Kind::kPress : ReplayAction::Kind::kRelease);
      if (auto e = ButtonWord(words_.Next(), a.button)) return e;
      if (auto e = End(word == "press" ? "press B" : "release B")) return e;
      out_.actions.push_back(a);
    } else if (word == "click") {
      int16_t x = 0, y = 0;
      Button button = Button::kLeft;
      if (auto e = Number("X", x)) return e;
      if (auto e = Number("Y", y)) return e;
      if (const std::string_view b = words_.Next(); !b.empty()) {
        if (auto e = ButtonWord(b, button)) return e;
      }
      if (auto e = End("click X Y [B]")) return e;
      Click({x, y}, button);
    } else if (word == "shot") {
      // The rest of the line is the name, so it may hold spaces, as in "shot my plot.png". A '#'
      // cannot be in it, as Line has cut the text there.
      const std::string_view path = words_.Rest();
      if (auto e = ShotNameFault(path)) return e;
      ReplayAction a = Action(ReplayAction::Kind::kShot);
      a.shot = static_cast<uint32_t>(out_.shots.size());
      out_.shots.emplace_back(path);
      out_.actions.push_back(a);
    } else if (word == "charge") {
      return Charge();
    } else if (word == "delete") {
      return Delete();
    } else if (word == "build" || word == "demo") {
      return Build(word == "demo");
    } else if (word == "task") {
      if (auto e = End("task")) return e;
      Click(lesson::ToolbarButton(app::ToolbarCommand::kTask));
      Click(lesson::kTaskNextPage);
      Click(lesson::kTaskOk);
    } else if (word == "clear" || word == "exit") {
      if (auto e = End(word)) return e;
      Click(lesson::ToolbarButton(word == "clear" ? app::ToolbarCommand::kClear
                                                  : app::ToolbarCommand::kExit));
    } else if (word == "wait") {
      int ms = 0;
      if (auto e = Whole("MS", 0, kMaxPaceMs, " of milliseconds", ms)) return e;
      if (auto e = End("wait MS")) return e;
      // Adds no action: Line takes the time from here into the hold of the next action.
      wait_ms_ = ms;
    } else {
      return "expected move, press, release, click, shot, charge, delete, build, demo, task, "
             "clear, exit or wait, found " +
             Quoted(word);
    }
    return std::nullopt;
  }

 private:
  ReplayAction Action(ReplayAction::Kind kind) const {
    ReplayAction a;
    a.kind = kind;
    a.line = line_;
    return a;
  }

  // Move and press, then the release.
  void Click(app::Point at, Button button = Button::kLeft) {
    // Two actions make one click, both with this line's number; the release carries the button but
    // sets no position.
    ReplayAction press = Action(ReplayAction::Kind::kMoveAndPress);
    press.x = at.x;
    press.y = at.y;
    press.button = button;
    ReplayAction release = Action(ReplayAction::Kind::kRelease);
    release.button = button;
    out_.actions.push_back(press);
    out_.actions.push_back(release);
  }

  // What a student does on the keypad: its clear key, the digits, the minus
  // key for a value below zero, OK.
  void Type(int value) {
    // For -12 the keys are clear, 1, 2, minus, OK: five clicks, ten actions.
    Click(lesson::kKeypadClear);
    // The digits in place, not in a string: the clicks are then plain calls,
    // where under the page's exceptions each was a trip out to its script.
    char digits[16];
    // Negating cannot overflow, because Typed has limited value to -most .. most. Zero still gives
    // the one digit 0.
    const char* const end =
        std::to_chars(std::begin(digits), std::end(digits), value < 0 ? -value : value).ptr;
    for (const char* digit = digits; digit != end; ++digit) {
      Click(lesson::Centre(lesson::DigitKey(*digit - '0').hit));
    }
    if (value < 0) Click(lesson::Centre(lesson::MinusKey().hit));
    Click(lesson::kKeypadOk);
  }

  std::optional<std::string> Charge() {
    int16_t x = 0, y = 0;
    int value = 0;
    if (auto e = Number("X", x)) return e;
    if (auto e = Number("Y", y)) return e;
    if (!lesson::Within(lesson::kChargeArea, {x, y})) {
      return "a click at " + At(x, y) + " places no charge: charges go at " +
             Area(lesson::kChargeArea);
    }
    if (auto e = Typed("VALUE", lesson::kMostCharge, value)) return e;
    if (auto e = End("charge X Y VALUE")) return e;
    Click({x, y});
    Type(value);
    return std::nullopt;
  }

  std::optional<std::string> Delete() {
    int16_t x = 0, y = 0;
    if (auto e = Number("X", x)) return e;
    if (auto e = Number("Y", y)) return e;
    if (!lesson::Within(lesson::kPointerRange, {x, y})) {
      return "the pointer cannot go to " + At(x, y) + " to delete a charge: it stays within " +
             Area(lesson::kPointerRange);
    }
    if (auto e = End("delete X Y")) return e;
    Click({x, y}, Button::kRight);
    return std::nullopt;
  }

  std::optional<std::string> Build(bool demo) {
    int potential = 0;
    // build needs a value on its line; demo without one types nothing and only presses OK.
    const bool typed = !demo || !words_.Rest().empty();
    if (typed) {
      if (auto e = Typed("POTENTIAL", lesson::kMostPotential, potential)) return e;
    }
    if (auto e = End(demo ? "demo [POTENTIAL]" : "build POTENTIAL")) return e;
    Click(lesson::ToolbarButton(demo ? app::ToolbarCommand::kDemo : app::ToolbarCommand::kBuild));
    if (typed) {
      Type(potential);
    } else {
      Click(lesson::kKeypadOk);
    }
    return std::nullopt;
  }

  // Reads one coordinate. from_chars reports a number outside int16_t as an error, and the test of
  // end refuses a word with anything left over, such as 12a or 1.5; a leading + is refused as
  // well. value is written only on success.
  std::optional<std::string> Number(std::string_view name, int16_t& value) {
    const std::string_view word = words_.Next();
    int16_t v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) {
      return "expected " + std::string(name) + ", a whole number from -32768 to 32767, found " +
             Found(word);
    }
    value = v;
    return std::nullopt;
  }

  // As strict as Number, with the caller's range on top; what goes into the message after "a whole
  // number".
  std::optional<std::string> Whole(std::string_view name, int lo, int hi, std::string_view what,
                                   int& value) {
    const std::string_view word = words_.Next();
    int v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size() || v < lo || v > hi) {
      return "expected " + std::string(name) + ", a whole number" + std::string(what) + " from " +
             std::to_string(lo) + " to " + std::to_string(hi) + ", found " + Found(word);
    }
    value = v;
    return std::nullopt;
  }

  // A value within what the keypad can be made to show.
  std::optional<std::string> Typed(std::string_view name, int most, int& value) {
    if (auto e = Whole(name, -most, most, "", value)) {
      return *e + " (the keypad takes " + std::to_string(std::to_string(most).size()) +
             " digits and a sign)";
    }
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
  ReplayScript& out_;
  int32_t& wait_ms_;
};

}  // namespace

ScriptReader::ScriptReader(std::string file_name) { script_.file_name = std::move(file_name); }

// Takes the script in pieces of any size and reads a line once its newline has come: "move 1" and
// then "0 20\n" read as "move 10 20". Returns false from the first error on; Finish gives its
// text.
bool ScriptReader::Feed(std::string_view bytes) {
  if (!error_.empty()) return false;
  // size_ does not pass the limit, so the subtraction cannot wrap. The part handed on below just
  // fits, so the recursion goes one level deep.
  if (bytes.size() > kMaxScriptBytes - size_) {
    // What fits is read first, so that the message names the line where
    // the limit was passed (unless an earlier line is wrong).
    if (!Feed(bytes.substr(0, kMaxScriptBytes - size_))) return false;
    return Fail(line_number_ + 1, "the script goes on past " + std::to_string(kMaxScriptBytes) +
                                      " bytes, the most a script may hold");
  }
  size_ += bytes.size();
  // Whole lines are read where they lie; only an unfinished one is kept.
  for (size_t newline; (newline = bytes.find('\n')) != std::string_view::npos;) {
    const std::string_view rest = bytes.substr(0, newline);
    bytes.remove_prefix(newline + 1);
    if (pending_.empty()) {
      if (!Line(rest)) return false;
      continue;
    }
    if (pending_.size() + rest.size() > kMaxLineBytes) return LineTooLong(line_number_ + 1);
    pending_.append(rest);
    const bool read = Line(pending_);
    // Cleared only after Line has returned, since the view it was given lies in pending_.
    pending_.clear();
    if (!read) return false;
  }
  // An unfinished line is refused as soon as it is too long, without waiting for its newline, so
  // pending_ stays within kMaxLineBytes.
  if (pending_.size() + bytes.size() > kMaxLineBytes) return LineTooLong(line_number_ + 1);
  pending_.append(bytes);
  return true;
}

// To be called once, after the last piece, because script_ is moved out.
ReplayScriptResult ScriptReader::Finish() {
  // A last line without a newline is still waiting here. If it is wrong, Line sets error_, which
  // is tested below.
  if (error_.empty() && !pending_.empty()) Line(pending_);
  pending_.clear();
  if (!error_.empty()) return {std::nullopt, error_};
  // Waits after the last action have no action to carry them, so they are kept as the script's
  // final hold.
  script_.final_hold_ms = hold_ms_;
  return {std::move(script_), {}};
}

// Reads one line, given without its newline. Waits add up in hold_ms_ until a line yields an
// action: "wait 100", "wait 50" and "click 5 5" give the press a hold of 150 and the release none.
// Blank lines count towards the line number too.
bool ScriptReader::Line(std::string_view line) {
  ++line_number_;
  if (line.size() > kMaxLineBytes) return LineTooLong(line_number_);
  // The byte order mark that some editors put at the start of a text file.
  if (line_number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  line = line.substr(0, line.find('#'));
  const size_t first = script_.actions.size();
  int32_t wait_ms = 0;
  if (auto error = LineParser(line, line_number_, script_, wait_ms).Parse()) {
    return Fail(line_number_, *error);
  }
  // Added in 64 bits and capped, as many waits together could pass the top of int32_t.
  hold_ms_ = static_cast<int32_t>(
      std::min<int64_t>(int64_t{hold_ms_} + wait_ms, std::numeric_limits<int32_t>::max()));
  // A command such as charge or task yields several actions; the first takes the whole hold, and
  // the sum starts again from 0.
  if (script_.actions.size() > first) {
    script_.actions.SetHold(first, hold_ms_);
    hold_ms_ = 0;
  }
  return true;
}

bool ScriptReader::LineTooLong(int line) {
  return Fail(line, "a line longer than " + std::to_string(kMaxLineBytes) +
                        " bytes, the most a line may hold");
}

// Stores the error that stops the reader, as name:line: reason, and returns false so that callers
// can pass it straight on.
bool ScriptReader::Fail(int line, const std::string& why) {
  error_ = Printable(script_.file_name) + ":" + std::to_string(line) + ": " + why;
  return false;
}

ReplayScriptResult ParseReplayScript(std::string_view text, std::string_view file_name) {
  ScriptReader reader{std::string(file_name)};
  reader.Feed(text);
  return reader.Finish();
}

ScriptFile::ScriptFile(const std::string& path) : buffer_(65536) {
  // Opened without waiting for a FIFO's writer: the reads wait for the data,
  // where a signal ends the wait.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  struct stat st {};
  // A size is known only for a regular file; a FIFO or a device leaves regular_size_ unset.
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    regular_size_ = static_cast<uint64_t>(st.st_size);
  }
}

ScriptFile::~ScriptFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns the next piece as a view into buffer_, which the next call overwrites. Empty means the
// end or a failure; error() tells them apart.
std::string_view ScriptFile::Next() {
  if (fd_ < 0) return {};
  for (;;) {
    AwaitReadable(fd_);
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) return {buffer_.data(), static_cast<size_t>(n)};
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) error_ = std::strerror(errno);  // a directory opens, and fails only here
    ::close(fd_);
    // Later calls now return empty at once, and the destructor does not close the descriptor a
    // second time.
    fd_ = -1;
    return {};
  }
}

std::string ScriptTooLong(std::string_view path, uint64_t size) {
  return Printable(path) + ": the script holds " + std::to_string(size) + " bytes, more than the " +
         std::to_string(kMaxScriptBytes) + " a script may hold";
}

std::string CannotRead(std::string_view path, const std::string& why) {
  return Printable(path) + ": cannot read the script: " + why;
}

ReplayScriptResult LoadReplayScript(const std::string& path) {
  ScriptFile file(path);
  if (!file.error().empty()) return {std::nullopt, CannotRead(path, file.error())};
  // A file known to be too long is refused without reading it.
  if (file.regular_size() && *file.regular_size() > kMaxScriptBytes) {
    return {std::nullopt, ScriptTooLong(path, *file.regular_size())};
  }
  // Input without a known size, or a file that grows while it is read, still meets the limit in
  // Feed.
  ScriptReader reader(path);
  for (std::string_view piece; !(piece = file.Next()).empty();) {
    if (!reader.Feed(piece)) return reader.Finish();
  }
  // A read that broke off must not pass for the end of the file: the lines so far could parse as a
  // shorter script.
  if (!file.error().empty()) return {std::nullopt, CannotRead(path, file.error())};
  return reader.Finish();
}

}  // namespace pc
