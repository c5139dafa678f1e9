#pragma once
// PNG files read back with libpng, the tests' decoder, which knows nothing
// of the encoders it checks (the desktop's, the page's).

#include <optional>
#include <string>

#include "gfx/graphics.h"

namespace test_support {

// A 640x480 PNG, palette or true colour, back into colour indices; nullopt
// when it cannot be read, has another size or holds a colour that is not
// one of the VGA colours.
std::optional<gfx::Framebuffer> ReadPng(const std::string& path);

}  // namespace test_support
