#pragma once
// Screens as PNG files: indexed, 640x480, the 16 VGA colours as palette in
// index order, one byte per pixel = colour index. The pointer is never in it.

#include <optional>
#include <string>

#include "gfx/graphics.h"
#include "host/safe_file.h"

namespace host {

// The PNG file's bytes; nullopt only if libpng fails.
std::optional<std::string> EncodePng(const gfx::Framebuffer& screen);
// Writes the screen to path safely (safe_file.h): the absolute path written,
// or the system's reason; a failed write leaves what was there untouched.
WriteResult WritePng(const std::string& path, const gfx::Framebuffer& screen,
                     const SafeFileOptions& options = {});
// Reads a PNG written by WritePng (or any 640x480 palette PNG whose palette
// starts with the VGA colours) back into colour indices; for tests.
std::optional<gfx::Framebuffer> ReadPng(const std::string& path);

}  // namespace host
