#pragma once
// Hershey glyph files (.jhf, as in Debian's hershey-fonts-data): one record
// per glyph, a five-column number, a three-column vertex count and then the
// vertices as pairs of letters, each the coordinate plus 'R'. The first pair
// is the glyph's left and right edge; " R" lifts the pen. Records may run on
// over several lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct HersheyPoint {
  int x, y;  // y grows downwards; the capitals' top is -12, the baseline 9
};

struct HersheyGlyph {
  int number = 0;
  int left = 0, right = 0;
  std::vector<std::vector<HersheyPoint>> strokes;  // polylines, none empty
};

// The glyphs in file order, or nullopt with a message naming the line.
std::optional<std::vector<HersheyGlyph>> ParseJhf(std::string_view text, std::string& error);

}  // namespace tools
