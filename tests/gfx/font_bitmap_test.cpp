// The 8x8 font file: its glyphs are the console font's, it draws what it
// holds, and its reader takes nothing but a well-formed file.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/bitmap_font.h"
#include "gfx/graphics.h"
#include "os/cp866.h"
#include "tests/support/test_files.h"
#include "tools/psf_font.h"

namespace {

using Glyph = std::array<uint8_t, 8>;

// The file is loaded once, on the first call, and shared by the tests. If that fails, each call
// records a failure and returns an empty font, so callers can go on without checking for null.
const gfx::BitmapFont& BuiltBitmapFont() {
  static const auto font =
      gfx::LoadBitmapFont(std::string(EQUIPOT_RESOURCE_BUILD_DIR) + "/" + gfx::kBitmapFontFile);
  if (!font) ADD_FAILURE() << "font8x8.fnt is missing or unreadable";
  static const gfx::BitmapFont empty;
  return font ? *font : empty;
}

using test_files::Bytes;

TEST(BitmapFont, EveryCodePageByteHasTheConsoleFontsGlyphForItsCharacter) {
  std::string error;
  const auto bytes = tools::ReadMaybeGzipFile(EQUIPOT_CONSOLE_FONT, error);
  ASSERT_TRUE(bytes) << error;
  const auto psf = tools::ParsePsf(*bytes, error);
  ASSERT_TRUE(psf) << error;
  const gfx::BitmapFont& font = BuiltBitmapFont();
  // Walks the whole code page, so a glyph stored under the wrong byte is caught as well as a
  // misdrawn one.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t code = os::Cp866ToUnicode(static_cast<uint8_t>(byte));
    auto it = psf->unicode.find(code);
    if (it == psf->unicode.end()) {
      // Some bytes have a second Unicode character that will do; it is looked up when the console
      // font lacks the first.
      it = psf->unicode.find(os::Cp866AlternativeUnicode(static_cast<uint8_t>(byte)));
    }
    Glyph expected{};  // blank where the console font has no glyph
    // A byte whose character is 0 must be blank even if the console font has a glyph for that
    // code.
    if (code != 0 && it != psf->unicode.end()) {
      // One byte makes one row, so the first eight bytes are the whole 8x8 glyph.
      std::copy_n(psf->glyphs[static_cast<size_t>(it->second)].begin(), 8, expected.begin());
    }
    EXPECT_EQ(font.glyphs[static_cast<size_t>(byte)], expected) << "byte " << byte;
    // Without this a character missing from the console font would pass unnoticed, as a blank
    // glyph compared with a blank.
    if (code != 0) {
      EXPECT_NE(it, psf->unicode.end()) << "byte " << byte << " is not in the console font";
    }
  }
}

// The letters and triangles a similar console font gets wrong (box-drawing
// pieces for Г, П, Ф; arrows for 1Eh, 1Fh), as this font draws them.
TEST(BitmapFont, LettersAndTrianglesHaveTheirOwnShapes) {
  struct Case {
    uint8_t byte;
    const char* name;
    Glyph rows;
  };
  // Each number is a row from the top, with bit 7 at the left: 0xFE is seven lit pixels and a
  // blank right column, 0xC0 a stem two pixels wide.
  const Case cases[] = {
      {0x83, "Г", {0xFE, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0x00}},
      {0x8F, "П", {0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00}},
      {0x94, "Ф", {0x10, 0x7C, 0xD6, 0xD6, 0xD6, 0x7C, 0x10, 0x10}},
      {0x1E, "up triangle", {0x00, 0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x00, 0x00}},
      {0x1F, "down triangle", {0x00, 0xFF, 0xFF, 0x7E, 0x3C, 0x18, 0x00, 0x00}},
      {0x20, "space", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(BuiltBitmapFont().glyphs[c.byte], c.rows) << c.name;
  // The Cyrillic letters all have ink.
  for (int byte : {0x80, 0x9F, 0xA0, 0xAF, 0xE0, 0xEF, 0xF0, 0xF1, 0xFC}) {
    // The bytes tried are the ends of the letter runs 80-9F, A0-AF and E0-EF, then Ё and ё at F0
    // and F1, and the numero sign at FC.
    EXPECT_NE(BuiltBitmapFont().glyphs[static_cast<size_t>(byte)], Glyph{}) << "byte " << byte;
  }
}

TEST(BitmapFont, DrawsSetBitsInColourEightPixelsApartAndLeavesTheRest) {
  gfx::BitmapFont font;
  font.glyphs['a'] = {0x80, 0x01, 0, 0, 0, 0, 0, 0xFF};
  font.glyphs['b'] = {0x40, 0, 0, 0, 0, 0, 0, 0};
  auto fb = std::make_unique<gfx::Framebuffer>();
  // The ground differs from the text colour, so a pixel painted where a glyph bit is clear would
  // show in the count below.
  fb->pixels.fill(gfx::kLightGrey);
  gfx::DrawBitmapText(*fb, font, 100, 50, "ab", gfx::kLightCyan);
  EXPECT_EQ(fb->At(100, 50), gfx::kLightCyan);  // bit 7 is the left column
  EXPECT_EQ(fb->At(107, 51), gfx::kLightCyan);
  for (int x = 100; x < 108; ++x) EXPECT_EQ(fb->At(x, 57), gfx::kLightCyan);
  // 0x40 is bit 6, the second column, hence 108 + 1.
  EXPECT_EQ(fb->At(109, 50), gfx::kLightCyan);  // second cell starts at 108
  int changed = 0;
  for (uint8_t p : fb->pixels) changed += p != gfx::kLightGrey;
  // 'a' lights 1 + 1 + 8 pixels and 'b' one. A larger count means the drawing touched something
  // beyond the set bits.
  EXPECT_EQ(changed, 11);
}

TEST(BitmapFont, TextPastTheScreenEdgesIsClipped) {
  gfx::BitmapFont font;
  font.glyphs['#'].fill(0xFF);
  auto fb = std::make_unique<gfx::Framebuffer>();
  // The first cell keeps its top left 4x4 corner; the second would start at x = 644, wholly off
  // the 640-pixel screen.
  gfx::DrawBitmapText(*fb, font, 636, 476, "##", gfx::kWhite);
  gfx::DrawBitmapText(*fb, font, -4, -4, "#", gfx::kWhite);
  // Far outside on both axes, and beyond what 16 bits hold; it must add nothing to the count.
  gfx::DrawBitmapText(*fb, font, -40000, 40000, "#", gfx::kWhite);
  int lit = 0;
  for (uint8_t p : fb->pixels) lit += p == gfx::kWhite;
  EXPECT_EQ(lit, 4 * 4 + 4 * 4);
  EXPECT_EQ(fb->At(639, 479), gfx::kWhite);
  EXPECT_EQ(fb->At(0, 0), gfx::kWhite);
}

TEST(BitmapFont, SerializedFontReadsBackTheSame) {
  gfx::BitmapFont font;
  for (size_t c = 0; c < 256; ++c) {
    // The eight rows of a glyph all differ, so a reordering of rows shows. The cast keeps the low
    // byte: glyph 1, row 7 is 8 + 259 = 267, stored as 11.
    for (size_t r = 0; r < 8; ++r) font.glyphs[c][r] = static_cast<uint8_t>(c * 8 + r * 37);
  }
  const auto parsed = gfx::ParseBitmapFont(Bytes(gfx::SerializeBitmapFont(font)));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->glyphs, font.glyphs);
}

TEST(BitmapFont, ReaderRefusesAnythingButAWellFormedFile) {
  const std::string good = gfx::SerializeBitmapFont(BuiltBitmapFont());
  // The unchanged file must parse, or the refusals below would prove nothing about the byte each
  // one alters.
  ASSERT_TRUE(gfx::ParseBitmapFont(Bytes(good)));
  // Copies the good file and changes one byte, so each case has a single reason to be refused. The
  // header is 8 bytes, with version, width, height and a reserved byte at offsets 4 to 7.
  const auto with = [&](size_t at, char value) {
    std::string s = good;
    s[at] = value;
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"header only", good.substr(0, 8)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"one byte long", good + '\0'},
      {"bad magic", with(0, 'X')},
      {"other version", with(4, 2)},
      {"not 8 wide", with(5, 9)},
      {"not 8 high", with(6, 16)},
      {"reserved byte set", with(7, 1)},
      {"text", "not a font at all"},
  };
  for (const Case& c : cases) EXPECT_FALSE(gfx::ParseBitmapFont(Bytes(c.bytes))) << c.name;
  // A file that cannot be opened gives an empty result, as a malformed one does.
  EXPECT_FALSE(gfx::LoadBitmapFont("/nonexistent/font8x8.fnt"));
}

}  // namespace
