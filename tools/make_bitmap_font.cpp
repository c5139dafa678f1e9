// Makes font 0, the 8x8 bitmap font file, from a Linux console font: each
// code page 866 byte gets the console glyph that the font's Unicode table
// lists for that byte's character, unchanged.
//
//   make_bitmap_font CONSOLE_FONT.psf[.gz] OUT.fnt

#include <cstdio>
#include <string>

#include "gfx/bitmap_font.h"
#include "os/cp866.h"
#include "os/safe_file.h"
#include "tools/psf_font.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "make_bitmap_font: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: make_bitmap_font CONSOLE_FONT OUT.fnt");
  const std::string in_path = argv[1], out_path = argv[2];
  std::string error;
  const auto bytes = tools::ReadMaybeGzipFile(in_path, error);
  if (!bytes) return Fail(error);
  const auto psf = tools::ParsePsf(*bytes, error);
  if (!psf) return Fail(in_path + ": " + error);
  // The copy below takes exactly eight rows per glyph, so an 8x16 font is turned away here.
  if (psf->width != 8 || psf->height != 8) {
    return Fail(in_path + ": glyphs are " + std::to_string(psf->width) + "x" +
                std::to_string(psf->height) + ", not 8x8");
  }
  // Without a table no character could be matched, and the result would be a font with nothing
  // copied into it.
  if (psf->unicode.empty()) return Fail(in_path + ": the font has no Unicode table");

  gfx::BitmapFont font;
  std::string missing;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t code = os::Cp866ToUnicode(static_cast<uint8_t>(byte));
    if (code == 0) continue;  // byte 0 shows nothing
    // The main code point wins; the alternative is looked up only when the table lacks it.
    auto it = psf->unicode.find(code);
    if (it == psf->unicode.end())
      it = psf->unicode.find(os::Cp866AlternativeUnicode(static_cast<uint8_t>(byte)));
    if (it == psf->unicode.end()) {
      char note[24];
      // At most 15 characters and the terminator, even for an eight-digit code, so the note is
      // never cut short.
      std::snprintf(note, sizeof note, " %02X(U+%04X)", byte, static_cast<unsigned>(code));
      missing += note;
      continue;
    }
    const auto& glyph = psf->glyphs[static_cast<size_t>(it->second)];
    // The index is the code page byte, whatever place the glyph had in the console font.
    for (size_t row = 0; row < 8; ++row) font.glyphs[static_cast<size_t>(byte)][row] = glyph[row];
  }
  // Missing characters are only a warning: the font is still written, and the exit status stays 0
  // if that succeeds.
  if (!missing.empty()) {
    std::fprintf(stderr, "make_bitmap_font: left blank, not in %s:%s\n", in_path.c_str(),
                 missing.c_str());
  }
  const os::WriteResult written = os::WriteFileSafely(out_path, gfx::SerializeBitmapFont(font));
  if (!written) return Fail("cannot write " + out_path + ": " + written.error);
  return 0;
}
