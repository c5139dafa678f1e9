#pragma once
// Screens as PNG files (pc/png_encoder.h), as the desktop writes them: 640x480, or for
// print each screen pixel as a block of N x N: 640N x 480N.

#include <string>

#include "gfx/graphics.h"
#include "os/safe_file.h"
#include "pc/png_encoder.h"

namespace pc {

// Writes the screen to path safely (os/safe_file.h): the absolute path
// written, or the system's reason; a failed write leaves what was there
// untouched. scale is 1 .. kMaxPngScale.
os::WriteResult WritePng(const std::string& path, const gfx::Framebuffer& screen,
                         const os::SafeFileOptions& options = {}, int scale = 1);
// A script's shot, written as a PNG file.
inline os::WriteResult WritePngShot(const std::string& path, const gfx::Framebuffer& screen) {
  return WritePng(path, screen);
}
// Why a PNG cannot go to path by its name, "" when it can: a regular file,
// or a name that is not there yet, must end in .png (in any case); a
// device, FIFO or socket (/dev/stdout) takes the bytes whatever its name.
// A directory, or a folder that is missing, is for CheckWritable to name.
std::string PngNameFault(const std::string& path);

}  // namespace pc
