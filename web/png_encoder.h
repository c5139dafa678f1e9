#pragma once
// Screens as PNG files without libpng: indexed, 640x480, the 16 VGA colours
// as palette in index order, one byte per pixel, as the desktop's
// --screenshot writes them; or each screen pixel as scale x scale pixels
// (nearest neighbour), for print. Compressed with deflate's fixed codes,
// taking runs along a row and matches with the row above.

#include <cstdint>
#include <vector>

#include "gfx/graphics.h"

namespace web {

// The largest scale: a row above stays within deflate's reach.
inline constexpr int kMaxPngScale = 8;

// scale is clamped to 1 .. kMaxPngScale.
std::vector<uint8_t> EncodePng(const gfx::Framebuffer& screen, int scale = 1);

}  // namespace web
