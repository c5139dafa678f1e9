#pragma once
// The stroked caption font registered as "bdld": our own file format, made
// by the build tool from Hershey glyphs. Each glyph is a list of polylines
// in a cell whose origin is the top-left corner of the text; drawing it is a
// series of Line calls in the current colour.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

struct StrokePoint {
  int8_t x, y;  // pixels from the glyph's top-left corner at size 1
  bool operator==(const StrokePoint&) const = default;
};

struct StrokeGlyph {
  uint8_t advance = 0;                            // pen advance in pixels at size 1
  std::vector<std::vector<StrokePoint>> strokes;  // polylines
  bool operator==(const StrokeGlyph&) const = default;
};

struct StrokeFont {
  uint8_t height = 0;  // cell height at size 1
  std::vector<StrokeGlyph> glyphs = std::vector<StrokeGlyph>(256);
  bool operator==(const StrokeFont&) const = default;
};

constexpr const char* kStrokeFontExtension = ".font";

// nullopt for a missing, truncated or malformed file, whatever it holds.
std::optional<StrokeFont> ParseStrokeFont(std::span<const uint8_t> bytes);
std::optional<StrokeFont> LoadStrokeFont(const std::string& path);
// The file's bytes; empty when the font cannot be written as one (no glyph,
// zero height, more than 255 strokes in a glyph, a stroke of fewer than 2 or
// more than 255 points). Glyphs with no advance and no strokes are left out.
std::string SerializeStrokeFont(const StrokeFont& font);

// Calls line(x1, y1, x2, y2) for every stroke segment of text placed at (x, y).
template <typename LineFn>
void ForEachStrokeSegment(const StrokeFont& font, int x, int y, std::string_view text,
                          LineFn&& line) {
  int pen = x;
  for (const char c : text) {
    const StrokeGlyph& g = font.glyphs[static_cast<unsigned char>(c)];
    for (const auto& stroke : g.strokes) {
      for (size_t i = 1; i < stroke.size(); ++i) {
        line(pen + stroke[i - 1].x, y + stroke[i - 1].y, pen + stroke[i].x, y + stroke[i].y);
      }
    }
    pen += g.advance;
  }
}

}  // namespace gfx
