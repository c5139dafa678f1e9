// make_icon: the desktop icon, drawn the way the workbench draws a positive
// charge (a light cyan ring filled light magenta) by our own graphics layer,
// then blown up in whole-pixel blocks so that it stays as crisp as on the
// screen. The ground around the ring is transparent.
//
//   make_icon RESOURCE_DIR OUTPUT_DIR SIZE...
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

#include "gfx/graphics.h"
#include "host/headless_display.h"

namespace {

// The glyph cut out of the screen: colour indices, row by row; black is the
// ground, since nothing else is drawn.
struct Glyph {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

std::optional<Glyph> DrawChargeGlyph(const std::string& resource_dir) {
  host::HeadlessDisplay display;
  gfx::SetDisplay(&display);
  gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, resource_dir);
  if (!gfx::State().initialised) {
    gfx::SetDisplay(nullptr);
    return std::nullopt;
  }
  constexpr int kX = gfx::kScreenWidth / 2, kY = gfx::kScreenHeight / 2;
  gfx::SetColor(gfx::kLightCyan);
  gfx::Circle(kX, kY, 5);
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightMagenta);
  gfx::FloodFill(kX, kY, gfx::kLightCyan);
  const gfx::Framebuffer screen = gfx::Screen();
  gfx::CloseGraph();
  gfx::SetDisplay(nullptr);

  // The bounding box of whatever the circle routine drew.
  int left = gfx::kScreenWidth, right = -1, top = gfx::kScreenHeight, bottom = -1;
  for (int y = 0; y < gfx::kScreenHeight; ++y) {
    for (int x = 0; x < gfx::kScreenWidth; ++x) {
      if (screen.At(x, y) == gfx::kBlack) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  Glyph glyph{right - left + 1, bottom - top + 1, {}};
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) glyph.pixels.push_back(screen.At(x, y));
  }
  return glyph;
}

// The largest whole scale that fits, centred; an odd margin leaves the extra
// pixel on the right and at the bottom.
std::vector<png_byte> RenderIcon(const Glyph& glyph, int size) {
  const int scale = std::max(1, size / std::max(glyph.width, glyph.height));
  const int left = (size - glyph.width * scale) / 2;
  const int top = (size - glyph.height * scale) / 2;
  std::vector<png_byte> rgba(static_cast<size_t>(size) * size * 4, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int gx = x - left, gy = y - top;
      if (gx < 0 || gy < 0 || gx >= glyph.width * scale || gy >= glyph.height * scale) continue;
      const uint8_t colour = glyph.At(gx / scale, gy / scale);
      if (colour == gfx::kBlack) continue;
      const gfx::Rgb rgb = gfx::kVgaPalette[colour];
      png_byte* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = rgb.r;
      p[1] = rgb.g;
      p[2] = rgb.b;
      p[3] = 0xFF;
    }
  }
  return rgba;
}

bool WriteRgbaPng(const std::filesystem::path& path, int size, const std::vector<png_byte>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) return true;
  std::fprintf(stderr, "make_icon: cannot write %s: %s\n", path.c_str(), image.message);
  std::error_code ec;
  std::filesystem::remove(path, ec);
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
  if (argc < 4) {
    std::fputs("usage: make_icon RESOURCE_DIR OUTPUT_DIR SIZE...\n", stderr);
    return 2;
  }
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) {
    const auto size = ParseSize(argv[i]);
    if (!size) {
      std::fprintf(stderr, "make_icon: '%s' is not an icon size from 1 to 1024\n", argv[i]);
      return 2;
    }
    sizes.push_back(*size);
  }
  const auto glyph = DrawChargeGlyph(argv[1]);
  if (!glyph) {
    std::fprintf(stderr, "make_icon: graphics do not start with the resources in %s\n", argv[1]);
    return 1;
  }
  for (const int size : sizes) {
    const std::string theme_size = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(argv[2]) / theme_size / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "make_icon: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
      return 1;
    }
    if (!WriteRgbaPng(dir / "equipot.png", size, RenderIcon(*glyph, size))) return 1;
  }
  return 0;
}
