// The PNG encoder every host writes with, read back by libpng:
// every screen comes back pixel for pixel, in the VGA palette, whatever
// its runs and repeats.
#include "pc/png_encoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "tests/support/png_reader.h"
#include "tests/support/test_files.h"

namespace {

struct Screen {
  const char* name;
  std::function<uint8_t(int x, int y)> colour;
};

TEST(PngEncoder, LibpngReadsBackEveryScreen) {
  std::mt19937 random(20261223);
  std::vector<uint8_t> noise(gfx::kScreenWidth * gfx::kScreenHeight);
  for (uint8_t& v : noise) v = static_cast<uint8_t>(random() % 16);
  const std::vector<Screen> screens = {
      {"all black", [](int, int) { return uint8_t{0}; }},
      {"all white: runs far past the longest match", [](int, int) { return uint8_t{15}; }},
      {"every colour in one-pixel stripes: no runs",
       [](int x, int) { return static_cast<uint8_t>(x % 16); }},
      {"rows that repeat the row above, shifted every eighth row",
       [](int x, int y) { return static_cast<uint8_t>(((x + y / 8) / 3) % 16); }},
      {"noise: no repeats at all",
       [&noise](int x, int y) { return noise[static_cast<size_t>(y * gfx::kScreenWidth + x)]; }},
      {"a grid with short runs, like the workbench's field",
       [](int x, int y) { return static_cast<uint8_t>(x % 20 == 0 || y % 20 == 0 ? 8 : 0); }},
  };
  const test_files::TempDir dir("png-encoder");
  const std::string path = (dir / "screen.png").string();
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    gfx::Framebuffer screen;
    for (int y = 0; y < gfx::kScreenHeight; ++y) {
      for (int x = 0; x < gfx::kScreenWidth; ++x) screen.At(x, y) = s.colour(x, y);
    }
    const std::vector<uint8_t> png = pc::EncodePng(screen);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(png.data(), 1, png.size(), f), png.size());
    ASSERT_EQ(std::fclose(f), 0);
    const std::optional<gfx::Framebuffer> back = test_support::ReadPng(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->pixels == screen.pixels);
  }
}

// The file is whole: its chunks in order, the last the end chunk, and
// nothing after it (a reader that stops at the pixels would not notice a
// file cut short; stricter ones refuse it).
TEST(PngEncoder, TheFileEndsWithItsEndChunk) {
  const std::vector<uint8_t> png = pc::EncodePng(gfx::Framebuffer());
  ASSERT_GE(png.size(), 8u);
  std::vector<std::string> types;
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const size_t length =
        size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3];
    types.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    at += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
  EXPECT_EQ(at, png.size());
}

// The sixteen colours as the VGA shows them, worked out from the index
// (blue, green, red at two thirds, intensity a third more; brown's green at
// a third) and read back by libpng as red, green and blue.
TEST(PngEncoder, ThePaletteIsTheVgasSixteenColours) {
  gfx::Framebuffer screen;
  for (int x = 0; x < gfx::kScreenWidth; ++x) screen.At(x, 0) = static_cast<uint8_t>(x % 16);
  const std::vector<uint8_t> png = pc::EncodePng(screen);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  for (int c = 0; c < 16; ++c) {
    const int bright = c & 8 ? 0x55 : 0;
    const int red = (c & 4 ? 0xAA : 0) + bright;
    const int green = c == 6 ? 0x55 : (c & 2 ? 0xAA : 0) + bright;
    const int blue = (c & 1 ? 0xAA : 0) + bright;
    const png_byte* p = &rgb[static_cast<size_t>(c) * 3];
    EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{red, green, blue}))
        << "colour " << c;
  }
}

}  // namespace
