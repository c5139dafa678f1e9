/*
 * Turns the bytes of a console font into glyph bitmaps and a map from code point to glyph index.
 * ParsePsf picks a parser by the leading magic; that parser checks header and sizes before copying
 * any glyph, then hands the bytes after the glyphs to its table reader if the flags announce a
 * table. The table holds one entry per glyph, in glyph order, so glyphs must be filled before it
 * is read. Failures travel up as nullopt or false with a message in error. ReadMaybeGzipFile
 * stands apart and yields bytes that ParsePsf can take.
 */
#include "tools/psf_font.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace tools {

namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf1Has512 = 0x01;
// Either bit alone is enough for the table to be read.
constexpr uint8_t kPsf1HasTable = 0x02 | 0x04;
constexpr uint16_t kPsf1Separator = 0xFFFF;
constexpr uint16_t kPsf1StartSequence = 0xFFFE;

constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr size_t kPsf2HeaderSize = 32;
constexpr uint8_t kPsf2Separator = 0xFF;
constexpr uint8_t kPsf2StartSequence = 0xFE;

// Far beyond any console font; keeps the arithmetic below small.
constexpr uint32_t kMaxGlyphs = 1 << 16;
// With both sides at most 256, a glyph takes at most 32 * 256 = 8192 bytes, so the 32-bit product
// in ParsePsf2 cannot overflow.
constexpr uint32_t kMaxSide = 256;

// Does no bounds check: the caller must have made sure that at + 4 bytes exist. The bytes 20 00 00
// 00 give 32.
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) |
         (uint32_t{b[at + 3]} << 24);
}

bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// emplace leaves an existing entry alone, so when several glyphs list the same code point, the
// lowest glyph index keeps it.
void Map(PsfFont& font, char32_t code, int glyph) { font.unicode.emplace(code, glyph); }

// Copies count glyphs of size bytes each from the start of data.
void TakeGlyphs(PsfFont& font, std::span<const uint8_t> data, size_t count, size_t size) {
  // The caller has already checked that data holds count * size bytes; subspan does not check it
  // again.
  font.glyphs.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const auto g = data.subspan(i * size, size);
    font.glyphs[i].assign(g.begin(), g.end());
  }
}

bool ReadPsf1Table(PsfFont& font, std::span<const uint8_t> table, std::string& error) {
  size_t pos = 0;
  for (size_t glyph = 0; glyph < font.glyphs.size(); ++glyph) {
    bool in_sequence = false;
    for (;;) {
      // pos never passes table.size(), so the subtraction cannot wrap. A single leftover byte
      // counts as a cut-off table too.
      if (table.size() - pos < 2) {
        error = "Unicode table ends inside the entry of glyph " + std::to_string(glyph);
        return false;
      }
      const auto v = static_cast<uint16_t>(table[pos] | (table[pos + 1] << 8));
      pos += 2;
      if (v == kPsf1Separator) break;
      // The flag holds until the separator, so plain code points must come before the first
      // sequence of an entry; whatever follows it is skipped.
      if (v == kPsf1StartSequence) {
        in_sequence = true;  // combining sequences are not single code points
      } else if (!in_sequence) {
        Map(font, v, static_cast<int>(glyph));
      }
    }
  }
  return true;
}

// One UTF-8 character from text at pos; false for a malformed one.
bool DecodeUtf8(std::span<const uint8_t> text, size_t& pos, char32_t& out) {
  // Needs pos < text.size(). pos moves only on success. For E2 94 80 the lead leaves 2 with two
  // bytes to come, then 2 << 6 | 0x14 = 0x94, and 0x94 << 6 | 0 = 0x2500.
  const uint8_t lead = text[pos];
  int extra = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    out = lead, extra = 0, min = 0;
  } else if ((lead & 0xE0) == 0xC0) {
    out = lead & 0x1F, extra = 1, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    out = lead & 0x0F, extra = 2, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    out = lead & 0x07, extra = 3, min = 0x10000;
  } else {
    return false;
  }
  if (text.size() - pos - 1 < static_cast<size_t>(extra)) return false;
  for (size_t i = 1; i <= static_cast<size_t>(extra); ++i) {
    const uint8_t c = text[pos + i];
    if ((c & 0xC0) != 0x80) return false;
    out = (out << 6) | (c & 0x3F);
  }
  // min turns away overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  // Surrogates and values past 0x10FFFF are refused as well.
  if (out < min || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) return false;
  pos += 1 + static_cast<size_t>(extra);
  return true;
}

bool ReadPsf2Table(PsfFont& font, std::span<const uint8_t> table, std::string& error) {
  size_t pos = 0;
  for (size_t glyph = 0; glyph < font.glyphs.size(); ++glyph) {
    bool in_sequence = false;
    for (;;) {
      if (pos >= table.size()) {
        error = "Unicode table ends inside the entry of glyph " + std::to_string(glyph);
        return false;
      }
      // The bytes 0xFF and 0xFE never occur in UTF-8, so both markers can be tested before
      // decoding without mistaking part of a character for one.
      if (table[pos] == kPsf2Separator) {
        ++pos;
        break;
      }
      if (table[pos] == kPsf2StartSequence) {
        in_sequence = true;
        ++pos;
        continue;
      }
      char32_t code = 0;
      // Characters inside a sequence are decoded as well, though not mapped: that is what moves
      // pos on to the next marker, and a malformed one still fails the font.
      if (!DecodeUtf8(table, pos, code)) {
        error = "malformed UTF-8 in the Unicode table at glyph " + std::to_string(glyph);
        return false;
      }
      if (!in_sequence) Map(font, code, static_cast<int>(glyph));
    }
  }
  return true;
}

std::optional<PsfFont> ParsePsf1(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < 4) {
    error = "PSF1 header is truncated";
    return std::nullopt;
  }
  const uint8_t mode = bytes[2];
  const size_t height = bytes[3];
  const size_t count = (mode & kPsf1Has512) ? 512 : 256;
  if (height == 0) {
    error = "PSF1 glyph height is 0";
    return std::nullopt;
  }
  const auto data = bytes.subspan(4);
  if (data.size() < count * height) {
    error = "PSF1 glyph data is truncated";
    return std::nullopt;
  }
  PsfFont font;
  font.width = 8;
  font.height = static_cast<int>(height);
  font.row_bytes = 1;
  TakeGlyphs(font, data, count, height);
  // Bytes left over after the last glyph's entry are ignored.
  if ((mode & kPsf1HasTable) && !ReadPsf1Table(font, data.subspan(count * height), error)) {
    return std::nullopt;
  }
  return font;
}

std::optional<PsfFont> ParsePsf2(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < kPsf2HeaderSize) {
    error = "PSF2 header is truncated";
    return std::nullopt;
  }
  const uint32_t header_size = Le32(bytes, 8);
  const uint32_t flags = Le32(bytes, 12);
  const uint32_t count = Le32(bytes, 16);
  const uint32_t glyph_size = Le32(bytes, 20);
  const uint32_t height = Le32(bytes, 24);
  const uint32_t width = Le32(bytes, 28);
  // Glyph data starts at header_size, not at 32, so a longer header is skipped over. The upper
  // bound keeps the subspan below within the file.
  if (header_size < kPsf2HeaderSize || header_size > bytes.size()) {
    error = "PSF2 header size is out of range";
    return std::nullopt;
  }
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
    error = "PSF2 glyph size is out of range";
    return std::nullopt;
  }
  // Rows are padded to whole bytes: a width of 9 gives (9 + 7) / 8 = 2.
  const uint32_t row_bytes = (width + 7) / 8;
  if (glyph_size != row_bytes * height) {
    error = "PSF2 glyph byte count does not match its width and height";
    return std::nullopt;
  }
  if (count == 0 || count > kMaxGlyphs) {
    error = "PSF2 glyph count is out of range";
    return std::nullopt;
  }
  const auto data = bytes.subspan(header_size);
  if (data.size() < size_t{count} * glyph_size) {
    error = "PSF2 glyph data is truncated";
    return std::nullopt;
  }
  PsfFont font;
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  font.row_bytes = static_cast<int>(row_bytes);
  TakeGlyphs(font, data, count, glyph_size);
  if ((flags & kPsf2HasTable) &&
      !ReadPsf2Table(font, data.subspan(size_t{count} * glyph_size), error)) {
    return std::nullopt;
  }
  return font;
}

}  // namespace

std::optional<PsfFont> ParsePsf(std::span<const uint8_t> bytes, std::string& error) {
  if (StartsWith(bytes, kPsf1Magic)) return ParsePsf1(bytes, error);
  if (StartsWith(bytes, kPsf2Magic)) return ParsePsf2(bytes, error);
  error = "not a PSF font (bad magic)";
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadMaybeGzipFile(const std::string& path, std::string& error,
                                                      size_t limit) {
  // The unique_ptr closes the file on every return path, and does not call gzclose when gzopen
  // gave null.
  const std::unique_ptr<gzFile_s, decltype(&gzclose)> file(gzopen(path.c_str(), "rb"), &gzclose);
  if (!file) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  uint8_t buffer[1 << 14];
  for (;;) {
    const int n = gzread(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      int code = 0;
      error = path + ": " + gzerror(file.get(), &code);
      return std::nullopt;
    }
    if (n == 0) break;
    // Counts decompressed bytes and is tested before the insert, so out never grows past limit;
    // exactly limit bytes are accepted.
    if (out.size() + static_cast<size_t>(n) > limit) {
      error = path + ": larger than " + std::to_string(limit) + " bytes";
      return std::nullopt;
    }
    out.insert(out.end(), buffer, buffer + n);
  }
  // A gzip stream cut short reads as a clean end; zlib tells it apart here.
  int code = Z_OK;
  const char* message = gzerror(file.get(), &code);
  if (code != Z_OK && code != Z_STREAM_END) {
    error = path + ": " + message;
    return std::nullopt;
  }
  return out;
}

}  // namespace tools
