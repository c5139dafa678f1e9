#include "gfx/stroke_font.h"

#include <algorithm>
#include <array>

#include "os/read_file.h"

namespace gfx {

namespace {

// File layout, all counts unsigned bytes unless said otherwise:
//   magic "EQSF", version, cell height, glyph count (16-bit little endian),
//   then per glyph in ascending code order:
//     code, advance, stroke count, then per stroke:
//       point count (at least 2), then that many (x, y) signed byte pairs.
// Nothing may follow the last glyph.
constexpr std::array<uint8_t, 4> kMagic = {'E', 'Q', 'S', 'F'};
constexpr uint8_t kVersion = 1;
constexpr size_t kMaxFileSize = 1 << 20;
constexpr size_t kMaxCount = 255;

// Reads forward through the bytes; every read fails once the data runs out.
struct Reader {
  std::span<const uint8_t> bytes;
  size_t pos = 0;

  bool Has(size_t n) const { return bytes.size() - pos >= n; }
  bool Byte(uint8_t& out) {
    if (!Has(1)) return false;
    out = bytes[pos++];
    return true;
  }
};

bool Representable(const StrokeGlyph& g) {
  if (g.strokes.size() > kMaxCount) return false;
  return std::all_of(g.strokes.begin(), g.strokes.end(),
                     [](const auto& s) { return s.size() >= 2 && s.size() <= kMaxCount; });
}

}  // namespace

std::optional<StrokeFont> ParseStrokeFont(std::span<const uint8_t> bytes) {
  Reader in{bytes};
  if (!in.Has(kMagic.size()) || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    return std::nullopt;
  }
  in.pos = kMagic.size();
  uint8_t version = 0, height = 0, count_lo = 0, count_hi = 0;
  if (!in.Byte(version) || !in.Byte(height) || !in.Byte(count_lo) || !in.Byte(count_hi)) {
    return std::nullopt;
  }
  const int count = count_lo | (count_hi << 8);
  if (version != kVersion || height == 0 || count == 0 || count > 256) return std::nullopt;

  StrokeFont font;
  font.height = height;
  int previous_code = -1;
  for (int i = 0; i < count; ++i) {
    uint8_t code = 0, advance = 0, stroke_count = 0;
    if (!in.Byte(code) || !in.Byte(advance) || !in.Byte(stroke_count)) return std::nullopt;
    if (code <= previous_code) return std::nullopt;  // duplicates or disorder
    previous_code = code;
    StrokeGlyph& glyph = font.glyphs[code];
    glyph.advance = advance;
    glyph.strokes.reserve(stroke_count);
    for (int s = 0; s < stroke_count; ++s) {
      uint8_t points = 0;
      if (!in.Byte(points) || points < 2 || !in.Has(2 * size_t{points})) return std::nullopt;
      auto& stroke = glyph.strokes.emplace_back();
      stroke.reserve(points);
      for (int p = 0; p < points; ++p) {
        const auto x = static_cast<int8_t>(bytes[in.pos++]);
        const auto y = static_cast<int8_t>(bytes[in.pos++]);
        stroke.push_back({x, y});
      }
    }
  }
  if (in.pos != bytes.size()) return std::nullopt;
  return font;
}

std::optional<StrokeFont> LoadStrokeFont(const std::string& path) {
  const auto bytes = os::ReadWholeFile(path, kMaxFileSize);
  if (!bytes) return std::nullopt;
  return ParseStrokeFont(*bytes);
}

std::string SerializeStrokeFont(const StrokeFont& font) {
  if (font.height == 0 || font.glyphs.size() > 256) return {};
  std::string body;
  int count = 0;
  for (size_t code = 0; code < font.glyphs.size(); ++code) {
    const StrokeGlyph& g = font.glyphs[code];
    if (g.advance == 0 && g.strokes.empty()) continue;  // absent
    if (!Representable(g)) return {};
    ++count;
    body += static_cast<char>(code);
    body += static_cast<char>(g.advance);
    body += static_cast<char>(g.strokes.size());
    for (const auto& stroke : g.strokes) {
      body += static_cast<char>(stroke.size());
      for (const StrokePoint& p : stroke) {
        body += static_cast<char>(p.x);
        body += static_cast<char>(p.y);
      }
    }
  }
  if (count == 0) return {};
  std::string out(kMagic.begin(), kMagic.end());
  out += static_cast<char>(kVersion);
  out += static_cast<char>(font.height);
  out += static_cast<char>(count & 0xFF);
  out += static_cast<char>(count >> 8);
  return out + body;
}

}  // namespace gfx
