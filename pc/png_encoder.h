#pragma once
// Screens as PNG files, the one encoder of every host: indexed, 640x480, the
// screen's sixteen colours as the palette in index order, each pixel one byte
// holding its colour's index; or each screen pixel as scale x scale pixels
// (nearest neighbour), for print. Compressed with deflate's fixed codes,
// taking runs along a row and matches with the row above. The pointer is
// never in it.

#include <cstdint>
#include <vector>

#include "gfx/graphics.h"

namespace pc {

// The largest scale: a row above stays within deflate's reach.
inline constexpr int kMaxPngScale = 16;

// The file's bytes; none for a scale outside 1 .. kMaxPngScale.
std::vector<uint8_t> EncodePng(const gfx::Framebuffer& screen, int scale = 1);

}  // namespace pc
