// The 8x8 font file as InitGraph reads it. Any bytes are read or refused
// without a fault; the format has a single spelling for every font, so a font
// that is read writes back to exactly the bytes read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/property.h"
#include "gfx/bitmap_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto font = gfx::ParseBitmapFont(bytes);
  if (!font) return 0;

  const std::string written = gfx::SerializeBitmapFont(*font);
  fuzz::Require(written.size() == bytes.size() &&
                    std::equal(written.begin(), written.end(), bytes.begin(),
                               [](char w, uint8_t b) { return static_cast<uint8_t>(w) == b; }),
                "writing gives back the bytes read");
  return 0;
}
