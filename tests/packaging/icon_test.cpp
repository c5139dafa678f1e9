// The desktop icons are the workbench's own charge glyph: only its two
// colours on a transparent ground, blown up in whole, uniform pixel blocks
// (never blurred), and centred.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/workbench.h"
#include "gfx/graphics.h"
#include "gfx/null_display.h"

namespace {

constexpr std::array kSizes{EQUIPOT_ICON_SIZES};
constexpr int kGlyphSide = 2 * app::kGlyphRadius + 1;

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

Rgba Opaque(uint8_t colour) {
  const gfx::Rgb c = gfx::kVgaPalette[colour];
  return {c.r, c.g, c.b, 0xFF};
}

struct Image {
  int width = 0, height = 0;
  std::vector<Rgba> pixels;
  const Rgba& At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

std::optional<Image> ReadRgbaPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  if (png.format != PNG_FORMAT_RGBA) {  // written as anything but RGBA
    png_image_free(&png);
    return std::nullopt;
  }
  Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.pixels.resize(static_cast<size_t>(image.width * image.height));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return std::nullopt;
  return image;
}

// A charge glyph as the workbench repaint draws it, cut out around its
// centre (its value label stands above the cut).
std::array<uint8_t, kGlyphSide * kGlyphSide> WorkbenchGlyph() {
  gfx::NullDisplay display;
  gfx::ResetGraphics();
  gfx::SetDisplay(&display);
  gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, EQUIPOT_RESOURCE_BUILD_DIR);
  constexpr int16_t kX = 100, kY = 100;
  app::DrawChargeGlyph(30, kX, kY);
  std::array<uint8_t, kGlyphSide * kGlyphSide> glyph{};
  for (int y = 0; y < kGlyphSide; ++y) {
    for (int x = 0; x < kGlyphSide; ++x) {
      glyph[static_cast<size_t>(y * kGlyphSide + x)] =
          gfx::Screen().At(kX - app::kGlyphRadius + x, kY - app::kGlyphRadius + y);
    }
  }
  gfx::SetDisplay(nullptr);
  gfx::ResetGraphics();
  return glyph;
}

TEST(DesktopIcon, IsTheChargeGlyphInCrispBlocksCentredOnATransparentGround) {
  const auto glyph = WorkbenchGlyph();
  ASSERT_EQ(glyph[app::kGlyphRadius * kGlyphSide + app::kGlyphRadius], gfx::kLightMagenta);
  for (const int size : kSizes) {
    const std::string side = std::to_string(size);
    const std::string path =
        std::string(EQUIPOT_ICON_DIR) + "/" + side + "x" + side + "/apps/equipot.png";
    SCOPED_TRACE(path);
    const auto icon = ReadRgbaPng(path);
    ASSERT_TRUE(icon) << "not a readable RGBA PNG";
    ASSERT_EQ(icon->width, size);
    ASSERT_EQ(icon->height, size);

    // Only fully transparent or fully opaque pixels: the bounding box of
    // the opaque ones is the glyph.
    int left = size, right = -1, top = size, bottom = -1;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Rgba& p = icon->At(x, y);
        if (p.a == 0) continue;
        ASSERT_EQ(p.a, 0xFF) << "at " << x << "," << y;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, 0) << "nothing drawn";
    const int width = right - left + 1, height = bottom - top + 1;
    ASSERT_EQ(width, height);
    ASSERT_EQ(width % kGlyphSide, 0) << "not whole blocks";
    const int block = width / kGlyphSide;
    EXPECT_GT(width + kGlyphSide, size) << "a larger block would still fit";
    EXPECT_LE(std::abs((size - 1 - right) - left), 1) << "not centred across";
    EXPECT_LE(std::abs((size - 1 - bottom) - top), 1) << "not centred down";

    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const uint8_t colour =
            glyph[static_cast<size_t>((y - top) / block * kGlyphSide + (x - left) / block)];
        const Rgba want = colour == gfx::kBlack ? Rgba{} : Opaque(colour);
        const Rgba& got = icon->At(x, y);
        // Transparent pixels may carry any colour; opaque ones must be exact.
        ASSERT_TRUE(got.a == 0 ? want.a == 0 : got == want) << "at " << x << "," << y;
      }
    }
  }
}

}  // namespace
