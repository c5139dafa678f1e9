// make_icon: the desktop icon, the workbench's own glyph of a positive
// charge (a light cyan ring filled light magenta), blown up in whole-pixel blocks so that it stays
// as crisp as on the screen. The ground around the ring is transparent.
//
//   make_icon OUTPUT_DIR SIZE...
//
// writes OUTPUT_DIR/SIZExSIZE/apps/equipot.png (RGBA) for each SIZE, the
// layout of an icon theme, so the tree installs as it stands.
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/charge_glyph.h"
#include "gfx/graphics.h"
#include "os/safe_file.h"

namespace {

// The largest whole scale that fits, centred; an odd margin leaves the extra
// pixel on the right and at the bottom.
std::vector<png_byte> RenderIcon(const app::GlyphPicture& glyph, int size) {
  const int scale = std::max(1, size / std::max(glyph.width, glyph.height));
  const int left = (size - glyph.width * scale) / 2;
  const int top = (size - glyph.height * scale) / 2;
  const auto side = static_cast<size_t>(size);
  std::vector<png_byte> rgba(side * side * 4, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int gx = x - left, gy = y - top;
      if (gx < 0 || gy < 0 || gx >= glyph.width * scale || gy >= glyph.height * scale) continue;
      const uint8_t colour = glyph.At(gx / scale, gy / scale);
      if (colour == gfx::kBlack) continue;
      const gfx::Rgb rgb = gfx::kVgaPalette[colour];
      png_byte* p = &rgba[(static_cast<size_t>(y) * side + static_cast<size_t>(x)) * 4];
      p[0] = rgb.r;
      p[1] = rgb.g;
      p[2] = rgb.b;
      p[3] = 0xFF;
    }
  }
  return rgba;
}

// Encoded in memory, then written whole or not at all.
bool WriteRgbaPng(const std::filesystem::path& path, int size, const std::vector<png_byte>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  std::string png;
  png_alloc_size_t bytes = 0;
  if (png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr)) {
    png.resize(bytes);
    if (png_image_write_to_memory(&image, png.data(), &bytes, 0, rgba.data(), 0, nullptr)) {
      png.resize(bytes);
    } else {
      png.clear();
    }
  }
  if (png.empty()) {
    std::fprintf(stderr, "make_icon: cannot encode %s: %s\n", path.c_str(), image.message);
    return false;
  }
  const os::WriteResult written = os::WriteFileSafely(path.string(), png);
  if (written) return true;
  std::fprintf(stderr, "make_icon: cannot write %s: %s\n", path.c_str(), written.error.c_str());
  return false;
}

std::optional<int> ParseSize(std::string_view text) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 1024)
    return std::nullopt;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: make_icon OUTPUT_DIR SIZE...\n", stderr);
    return 2;
  }
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    const auto size = ParseSize(argv[i]);
    if (!size) {
      std::fprintf(stderr, "make_icon: '%s' is not an icon size from 1 to 1024\n", argv[i]);
      return 2;
    }
    sizes.push_back(*size);
  }
  const app::GlyphPicture glyph = app::ChargeGlyphPicture(app::kIconChargeValue);
  for (const int size : sizes) {
    const std::string theme_size = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / theme_size / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "make_icon: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
      return 1;
    }
    if (!WriteRgbaPng(dir / "equipot.png", size, RenderIcon(glyph, size))) return 1;
  }
  return 0;
}
