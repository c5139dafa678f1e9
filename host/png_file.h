#pragma once
// Screens as PNG files: indexed, the 16 VGA colours as palette in index
// order, one byte per pixel = colour index. The pointer is never in it.
// 640x480, or for print each screen pixel as a block of N x N (nearest
// neighbour): 640N x 480N.

#include <optional>
#include <string>

#include "gfx/graphics.h"
#include "host/safe_file.h"

namespace host {

// The largest scale a picture is written at.
inline constexpr int kMaxPngScale = 16;

// The PNG file's bytes, each pixel scale x scale (1..kMaxPngScale); nullopt
// only if libpng fails.
std::optional<std::string> EncodePng(const gfx::Framebuffer& screen, int scale = 1);
// Writes the screen to path safely (safe_file.h): the absolute path written,
// or the system's reason; a failed write leaves what was there untouched.
WriteResult WritePng(const std::string& path, const gfx::Framebuffer& screen,
                     const SafeFileOptions& options = {}, int scale = 1);
// Why a PNG cannot go to path by its name, "" when it can: a regular file,
// or a name that is not there yet, must end in .png (in any case); a
// device, FIFO or socket (/dev/stdout) takes the bytes whatever its name.
// A directory, or a folder that is missing, is for CheckWritable to name.
std::string PngNameFault(const std::string& path);

}  // namespace host
