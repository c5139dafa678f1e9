// The stroked caption font file. Any bytes are read or refused without a
// fault; a font that is read can be written back, and reading that gives the
// same font. The writer leaves out empty glyphs, so it gives back the very
// bytes read unless the file listed some.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/property.h"
#include "gfx/stroke_font.h"
#include "tests/support/stroke_text.h"

namespace {

using fuzz::Require;

bool SameFont(const gfx::StrokeFont& a, const gfx::StrokeFont& b) {
  if (a.height != b.height || a.glyphs.size() != b.glyphs.size()) return false;
  for (size_t c = 0; c < a.glyphs.size(); ++c) {
    const gfx::StrokeGlyph& g = a.glyphs[c];
    const gfx::StrokeGlyph& h = b.glyphs[c];
    if (g.advance != h.advance || g.strokes.size() != h.strokes.size()) return false;
    for (size_t s = 0; s < g.strokes.size(); ++s) {
      if (g.strokes[s].size() != h.strokes[s].size()) return false;
      for (size_t p = 0; p < g.strokes[s].size(); ++p) {
        if (g.strokes[s][p].x != h.strokes[s][p].x || g.strokes[s][p].y != h.strokes[s][p].y) {
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto font = gfx::ParseStrokeFont(bytes);
  if (!font) return 0;

  Require(font->height != 0 && font->glyphs.size() == 256, "a font has a height and 256 glyphs");
  size_t present = 0, segments = 0;
  int advances = 0;
  for (const gfx::StrokeGlyph& g : font->glyphs) {
    if (g.advance != 0 || !g.strokes.empty()) ++present;
    advances += g.advance;
    Require(g.strokes.size() <= 255, "at most 255 strokes a glyph");
    for (const auto& stroke : g.strokes) {
      Require(stroke.size() >= 2 && stroke.size() <= 255, "a stroke has 2 to 255 points");
      segments += stroke.size() - 1;
    }
  }

  // Drawing every code walks every segment once, each within reach of its pen.
  std::string all_codes(256, '\0');
  for (int c = 0; c < 256; ++c) all_codes[c] = static_cast<char>(c);
  Require(test_support::StrokeTextWidth(*font, all_codes) == advances,
          "text width sums the advances");
  size_t drawn = 0;
  gfx::ForEachStrokeSegment(*font, 0, 0, all_codes, [&](int x1, int y1, int x2, int y2) {
    Require(x1 >= -128 && x2 >= -128 && x1 < advances + 128 && x2 < advances + 128,
            "segment x within the text's reach");
    Require(y1 >= -128 && y1 < 128 && y2 >= -128 && y2 < 128, "segment y within a signed byte");
    ++drawn;
  });
  Require(drawn == segments, "every segment drawn once");

  const std::string written = gfx::SerializeStrokeFont(*font);
  if (present == 0) {
    Require(written.empty(), "a font without glyphs cannot be written");
    return 0;
  }
  Require(!written.empty(), "a font that was read can be written");

  // Each glyph listed but empty costs three bytes: code, advance, no strokes.
  const size_t listed = bytes[6] | (bytes[7] << 8);
  Require(listed >= present && bytes.size() - written.size() == 3 * (listed - present),
          "only the empty glyphs are left out");
  if (listed == present) {
    Require(written.size() == bytes.size() &&
                std::equal(written.begin(), written.end(), bytes.begin(),
                           [](char w, uint8_t b) { return static_cast<uint8_t>(w) == b; }),
            "writing gives back the bytes read");
  }

  const auto again = gfx::ParseStrokeFont(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(written.data()), written.size()));
  Require(again && SameFont(*again, *font), "reading what was written gives the same font");
  return 0;
}
