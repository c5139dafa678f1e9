/*
 * Reads, writes and draws a fixed-size font of 256 glyphs. Loading reads the file and hands its
 * bytes to the parser, which accepts one exact layout; the serializer produces that same layout,
 * so a written font parses back equal. Drawing needs only a parsed font and a framebuffer.
 */
#include "gfx/bitmap_font.h"

#include <algorithm>

#include "gfx/graphics.h"
#include "os/read_file.h"

namespace gfx {

namespace {

// File layout: magic, version, glyph width, glyph height, reserved zero,
// then 256 glyphs of 8 row bytes each. Nothing else is accepted.
constexpr std::array<uint8_t, 4> kMagic = {'E', 'Q', 'B', 'F'};
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = 8;
constexpr size_t kGlyphBytes = 8;
constexpr size_t kFileSize = kHeaderSize + 256 * kGlyphBytes;

}  // namespace

std::optional<BitmapFont> ParseBitmapFont(std::span<const uint8_t> bytes) {
  // The exact size, 8 + 256 * 8 = 2056 bytes, is checked first, which keeps every later index and
  // subspan within bounds.
  if (bytes.size() != kFileSize) return std::nullopt;
  if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return std::nullopt;
  if (bytes[4] != kVersion || bytes[5] != 8 || bytes[6] != 8 || bytes[7] != 0) {
    return std::nullopt;
  }
  BitmapFont font;
  for (size_t c = 0; c < 256; ++c) {
    const auto rows = bytes.subspan(kHeaderSize + c * kGlyphBytes, kGlyphBytes);
    std::copy(rows.begin(), rows.end(), font.glyphs[c].begin());
  }
  return font;
}

std::optional<BitmapFont> LoadBitmapFont(const std::string& path, std::string* error) {
  // The limit is one byte more than a font file holds; the exact length is left to
  // ParseBitmapFont.
  const auto bytes = os::ReadWholeFile(path, kFileSize + 1, error);
  if (!bytes) return std::nullopt;
  auto font = ParseBitmapFont(*bytes);
  if (!font && error) *error = "not an 8x8 font file";
  return font;
}

std::string SerializeBitmapFont(const BitmapFont& font) {
  std::string out;
  out.reserve(kFileSize);
  out.append(kMagic.begin(), kMagic.end());
  out += static_cast<char>(kVersion);
  out += static_cast<char>(8);
  out += static_cast<char>(8);
  out += '\0';
  for (const auto& glyph : font.glyphs) {
    for (uint8_t row : glyph) out += static_cast<char>(row);
  }
  return out;
}

void DrawBitmapText(Framebuffer& fb, const BitmapFont& font, int x, int y, std::string_view text,
                    int colour) {
  const auto c = static_cast<uint8_t>(colour);
  int cell = x;
  for (const char ch : text) {
    // Without the cast, codes from 0x80 up would index below the array where char is signed.
    const auto& glyph = font.glyphs[static_cast<unsigned char>(ch)];
    for (int row = 0; row < 8; ++row) {
      const int py = y + row;
      if (py < 0 || py >= kScreenHeight) continue;
      for (int col = 0; col < 8; ++col) {
        const int px = cell + col;
        if (px < 0 || px >= kScreenWidth) continue;
        // Column 0 tests bit 7, so a row of 0x81 sets the pixels at cell and cell + 7.
        if (glyph[static_cast<std::size_t>(row)] & (0x80 >> col)) fb.At(px, py) = c;
      }
    }
    cell += 8;
  }
}

}  // namespace gfx
