#pragma once
// Screens as PNG files without libpng: indexed, 640x480, the 16 VGA colours
// as palette in index order, one byte per pixel, as the desktop's
// --screenshot writes them. Compressed with deflate's fixed codes, taking
// runs along a row and matches with the row above.

#include <cstdint>
#include <vector>

#include "gfx/graphics.h"

namespace web {

std::vector<uint8_t> EncodePng(const gfx::Framebuffer& screen);

}  // namespace web
