#include "host/replay_script.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

namespace host {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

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
  return kButtonNames[0].name;
}

namespace {

std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// A word as the message shows it: quoted, with unprintable bytes escaped so
// that a binary file cannot garble the terminal.
std::string Quoted(std::string_view word) {
  std::string out = "\"";
  for (const char c : word) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '"' || c == '\\') {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The words of one line, taken from the front.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}

  // The next word; empty at the end of the line.
  std::string_view Next() {
    rest_ = Trimmed(rest_);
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
      if (auto e = ButtonWord(words_.Next(), a.button)) return e;
      if (auto e = End(word == "press" ? "press B" : "release B")) return e;
      out_.push_back(a);
    } else if (word == "click") {
      a.kind = ReplayAction::Kind::kMoveAndPress;
      if (auto e = Number("X", a.x)) return e;
      if (auto e = Number("Y", a.y)) return e;
      if (const std::string_view b = words_.Next(); !b.empty()) {
        if (auto e = ButtonWord(b, a.button)) return e;
      }
      if (auto e = End("click X Y [B]")) return e;
      ReplayAction release = a;
      release.kind = ReplayAction::Kind::kRelease;
      release.x = release.y = 0;
      out_.push_back(a);
      out_.push_back(release);
    } else if (word == "shot") {
      a.kind = ReplayAction::Kind::kShot;
      a.path = std::string(words_.Rest());
      if (a.path.empty()) return "expected a file name after shot";
      // A control byte (a NUL above all) would make the path name another file.
      for (const char c : a.path) {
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

}  // namespace

ReplayScriptResult ParseReplayScript(std::string_view text, std::string_view file_name) {
  ReplayScript script;
  script.file_name = std::string(file_name);
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t newline = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(std::min(newline + 1, text.size()));
    line = line.substr(0, line.find('#'));
    if (auto error = LineParser(line, line_number, script.actions).Parse()) {
      return {std::nullopt,
              std::string(file_name) + ":" + std::to_string(line_number) + ": " + *error};
    }
  }
  return {std::move(script), {}};
}

ReplayScriptResult LoadReplayScript(const std::string& path) {
  auto failure = [&path](int err) {
    return ReplayScriptResult{std::nullopt,
                              path + ": cannot read the script: " + std::strerror(err)};
  };
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) return failure(errno);
  std::string text;
  std::array<char, 65536> buffer;
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0)
    text.append(buffer.data(), n);
  // A directory opens, and fails only here.
  if (std::ferror(file.get())) return failure(errno);
  return ParseReplayScript(text, path);
}

}  // namespace host
