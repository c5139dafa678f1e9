#include "tests/support/png_reader.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support {

std::optional<gfx::Framebuffer> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  if (image.width != gfx::kScreenWidth || image.height != gfx::kScreenHeight) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Read as RGB and map back to the palette: works for indexed files and
  // for screenshots that a window system wrote as true colour.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  gfx::Framebuffer fb;
  for (size_t i = 0; i < fb.pixels.size(); ++i) {
    const png_byte* p = &rgb[i * 3];
    int found = -1;
    for (size_t c = 0; c < gfx::kVgaPalette.size() && found < 0; ++c) {
      if (gfx::kVgaPalette[c].r == p[0] && gfx::kVgaPalette[c].g == p[1] &&
          gfx::kVgaPalette[c].b == p[2]) {
        found = static_cast<int>(c);
      }
    }
    if (found < 0) return std::nullopt;
    fb.pixels[i] = static_cast<uint8_t>(found);
  }
  return fb;
}

}  // namespace test_support
