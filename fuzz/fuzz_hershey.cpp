// Hershey glyph files as the stroked font tool reads them. Any text is read
// or refused, naming the line, without a fault. The glyphs read, written back
// one record a line with no pen lift to spare, read back the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/property.h"
#include "tools/hershey.h"

namespace {

using fuzz::Require;

constexpr char kOrigin = 'R';

// With 'R' as zero, the printable characters from '!' to '~' give -49 to 44. A space would be -50,
// just outside, so the " R" of a pen lift can't be mistaken for a vertex.
bool IsCoordinate(int v) { return v >= '!' - kOrigin && v <= '~' - kOrigin; }

std::string Write(const std::vector<tools::HersheyGlyph>& glyphs) {
  std::string text;
  for (const tools::HersheyGlyph& g : glyphs) {
    std::string pairs;
    const auto put = [&pairs](int x, int y) {
      pairs += static_cast<char>(x + kOrigin);
      pairs += static_cast<char>(y + kOrigin);
    };
    // The left and right edges travel as the first pair of the record, ahead of any vertex.
    put(g.left, g.right);
    for (size_t s = 0; s < g.strokes.size(); ++s) {
      // Lifts go only between strokes, so none leads or trails.
      if (s > 0) pairs += " R";
      for (const tools::HersheyPoint& p : g.strokes[s]) put(p.x, p.y);
    }
    char head[16];
    // The count covers every pair, edges and pen lifts included: two strokes of two points each
    // give 1 + 2 + 1 + 2 = 6. The widths are minimums, so a longer number widens its column rather
    // than being cut.
    std::snprintf(head, sizeof head, "%5d%3zu", g.number, pairs.size() / 2);
    text += head + pairs + "\n";
  }
  return text;
}

// Compares field by field, checking each length before indexing so that unequal lists are never
// read past their end.
bool SameGlyphs(const std::vector<tools::HersheyGlyph>& a,
                const std::vector<tools::HersheyGlyph>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].number != b[i].number || a[i].left != b[i].left || a[i].right != b[i].right ||
        a[i].strokes.size() != b[i].strokes.size()) {
      return false;
    }
    for (size_t s = 0; s < a[i].strokes.size(); ++s) {
      const auto& p = a[i].strokes[s];
      const auto& q = b[i].strokes[s];
      if (p.size() != q.size()) return false;
      for (size_t k = 0; k < p.size(); ++k) {
        if (p[k].x != q[k].x || p[k].y != q[k].y) return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto glyphs = tools::ParseJhf(text, error);
  if (!glyphs) {
    Require(error == "no glyphs" || error.starts_with("line "), "a refusal names the line");
    return 0;
  }

  Require(!glyphs->empty(), "a file has glyphs");
  for (const tools::HersheyGlyph& g : *glyphs) {
    // Write turns these values into single characters, so the round trip below relies on this
    // range.
    Require(g.left <= g.right && IsCoordinate(g.left) && IsCoordinate(g.right),
            "the edges are coordinates, left of right");
    for (const auto& stroke : g.strokes) {
      Require(!stroke.empty(), "no empty stroke");
      for (const tools::HersheyPoint& p : stroke) {
        Require(IsCoordinate(p.x) && IsCoordinate(p.y), "vertices are coordinates");
      }
    }
  }

  const std::string written = Write(*glyphs);
  std::string again_error;
  const auto again = tools::ParseJhf(written, again_error);
  // Glyphs are compared rather than bytes, since the input may be laid out differently from what
  // Write produces.
  Require(again && SameGlyphs(*again, *glyphs), "the glyphs written back read the same");
  return 0;
}
