#pragma once
// Screens as PNG files: indexed, 640x480, the 16 VGA colours as palette in
// index order, one byte per pixel = colour index. The pointer is never in it.

#include <optional>
#include <string>

#include "gfx/graphics.h"

namespace host {

// Returns false (and leaves no partial file) when the file cannot be written.
bool WritePng(const std::string& path, const gfx::Framebuffer& screen);
// Reads a PNG written by WritePng (or any 640x480 palette PNG whose palette
// starts with the VGA colours) back into colour indices; for tests.
std::optional<gfx::Framebuffer> ReadPng(const std::string& path);

}  // namespace host
