/*
 * Turns the text of a glyph file into glyphs in one forward pass, stopping at the first fault. A
 * single cursor holds the position and line number, so its calls must follow the record's layout:
 * number, count, then vertices. The two header fields must fit on one line, while vertex
 * characters may continue on the next. Input without a single record is an error too.
 */
#include "tools/hershey.h"

#include <charconv>

namespace tools {

namespace {

// Coordinates are distances from this letter: 'J' (74) gives -8 and 'Z' (90) gives 8.
constexpr char kOrigin = 'R';

// Walks the text, skipping line ends inside a record's vertex data.
struct Cursor {
  std::string_view text;
  size_t pos = 0;
  int line = 1;

  bool AtEnd() const { return pos >= text.size(); }
  void SkipLineEnds() {
    while (!AtEnd() && (text[pos] == '\n' || text[pos] == '\r')) {
      // Only the newline counts, so a CR LF pair advances the line number once.
      if (text[pos] == '\n') ++line;
      ++pos;
    }
  }
  // The next n characters of the current line, or false if it is shorter.
  bool Field(size_t n, std::string_view& out) {
    const size_t end = text.find_first_of("\r\n", pos);
    const size_t available = (end == std::string_view::npos ? text.size() : end) - pos;
    if (available < n) return false;
    out = text.substr(pos, n);
    pos += n;
    return true;
  }
  // The next data character, continuing on the following line if need be.
  bool DataChar(char& out) {
    SkipLineEnds();
    if (AtEnd()) return false;
    out = text[pos++];
    return true;
  }
};

// Numbers are padded on the left, and from_chars does not skip blanks itself. The rest of the
// field must be digits to its end, so "12 " fails.
bool ParseNumber(std::string_view field, int& out) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  if (field.empty()) return false;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
  return ec == std::errc() && end == field.data() + field.size();
}

// Gives coordinates from -49 to 44. The space is left out, so it passes only as part of a pen
// lift.
bool IsCoordinate(char c) { return c >= '!' && c <= '~'; }

}  // namespace

std::optional<std::vector<HersheyGlyph>> ParseJhf(std::string_view text, std::string& error) {
  std::vector<HersheyGlyph> glyphs;
  Cursor in{text};
  const auto fail = [&](int line, const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return std::nullopt;
  };
  for (;;) {
    in.SkipLineEnds();
    if (in.AtEnd()) break;
    const int line = in.line;
    std::string_view number_field, count_field;
    HersheyGlyph glyph;
    int count = 0;
    if (!in.Field(5, number_field) || !ParseNumber(number_field, glyph.number)) {
      return fail(line, "bad glyph number");
    }
    if (!in.Field(3, count_field) || !ParseNumber(count_field, count) || count < 1) {
      return fail(line, "bad vertex count");
    }
    // A stroke is opened by the first point after a lift, not by the lift itself, so repeated or
    // trailing lifts leave no empty polyline.
    bool pen_up = true;
    for (int i = 0; i < count; ++i) {
      char a = 0, b = 0;
      if (!in.DataChar(a) || !in.DataChar(b)) {
        return fail(line, "the glyph's data ends after " + std::to_string(i) + " of " +
                              std::to_string(count) + " vertices");
      }
      // Lifts count as vertices. As the first pair, " R" is no lift and fails the coordinate check
      // below.
      if (a == ' ' && b == kOrigin && i > 0) {
        pen_up = true;
        continue;
      }
      if (!IsCoordinate(a) || !IsCoordinate(b)) return fail(in.line, "bad vertex character");
      const HersheyPoint p{a - kOrigin, b - kOrigin};
      if (i == 0) {
        glyph.left = p.x;
        glyph.right = p.y;
        continue;
      }
      if (pen_up) glyph.strokes.emplace_back();
      glyph.strokes.back().push_back(p);
      pen_up = false;
    }
    if (glyph.left > glyph.right) return fail(line, "left edge right of the right edge");
    glyphs.push_back(std::move(glyph));
    // The record must end its line.
    if (!in.AtEnd() && in.text[in.pos] != '\n' && in.text[in.pos] != '\r') {
      // Without this check, the surplus would be read as the next glyph's number.
      return fail(in.line, "more vertex data than the count says");
    }
  }
  if (glyphs.empty()) {
    error = "no glyphs";
    return std::nullopt;
  }
  return glyphs;
}

}  // namespace tools
