#pragma once
// Linux console fonts (PSF version 1 and 2, plain or gzip-compressed) with
// their Unicode tables, as the build reads them from Debian's packages.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tools {

struct PsfFont {
  int width = 0;
  int height = 0;
  int row_bytes = 0;                         // bytes per glyph row, (width + 7) / 8
  std::vector<std::vector<uint8_t>> glyphs;  // height * row_bytes bytes each, MSB leftmost
  std::map<char32_t, int> unicode;           // code point -> first glyph that lists it
};

// The font, or nullopt with a message in error.
std::optional<PsfFont> ParsePsf(std::span<const uint8_t> bytes, std::string& error);

// The decompressed contents of a gzip file (a plain file is read as it is),
// or nullopt with a message in error. Refuses more than limit bytes.
std::optional<std::vector<uint8_t>> ReadMaybeGzipFile(const std::string& path, std::string& error,
                                                      size_t limit = 16 << 20);

}  // namespace tools
