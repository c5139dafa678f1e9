#pragma once
// The 8x8 bitmap font (font 0): 256 glyphs of 8 rows, bit 7 the leftmost
// pixel, indexed by code page 866 byte. Read from its file by InitGraph.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gfx {

struct Framebuffer;

struct BitmapFont {
  std::array<std::array<uint8_t, 8>, 256> glyphs{};
  bool operator==(const BitmapFont&) const = default;
};

constexpr const char* kBitmapFontFile = "font8x8.fnt";

// Our file format, as the build tool writes it; nullopt for anything else.
std::optional<BitmapFont> ParseBitmapFont(std::span<const uint8_t> bytes);
// nullopt, with the reason in *error when given, for a file that cannot be
// read or is no font of ours.
std::optional<BitmapFont> LoadBitmapFont(const std::string& path, std::string* error = nullptr);
std::string SerializeBitmapFont(const BitmapFont& font);

// Glyph cells are 8 pixels apart; set bits are drawn in colour, the rest is
// left alone. Clipped to the screen.
void DrawBitmapText(Framebuffer& fb, const BitmapFont& font, int x, int y, std::string_view text,
                    int colour);

}  // namespace gfx
