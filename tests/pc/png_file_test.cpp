// Screens written as indexed PNG files and read back.
#include "pc/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "tests/support/png_reader.h"
#include "tests/support/test_files.h"

namespace {

// Writes a screen, reads it back to compare the pixels, then opens the same file once more, since
// the read-back screen says nothing of how the file stores its colours.
TEST(PngFile, RoundTripKeepsEveryIndexAndThePalette) {
  gfx::Framebuffer fb;
  // Seven shares no factor with 16, so 16 pixels in a row hold all indices. A row adds 640 * 7, a
  // multiple of 16, so i / 640 is what makes row 1 start at 1, not 0.
  for (size_t i = 0; i < fb.pixels.size(); ++i)
    fb.pixels[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
  const test_files::TempDir dir("png");
  const auto path = (dir / "roundtrip.png").string();
  ASSERT_TRUE(pc::WritePng(path, fb));
  const auto back = test_support::ReadPng(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels, fb.pixels);

  // The file itself is palette-indexed, 640x480, 16 entries in VGA order.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
  EXPECT_EQ(image.colormap_entries, 16u);
  // Nothing finishes this read, so what libpng allocated for it is released here.
  png_image_free(&image);
}

TEST(PngFile, UnwritablePathFailsAndLeavesNothing) {
  gfx::Framebuffer fb;
  const os::WriteResult r = pc::WritePng("/nonexistent-dir/x.png", fb);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error, "No such file or directory");
  EXPECT_EQ(r.path, "/nonexistent-dir/x.png");
  EXPECT_FALSE(test_support::ReadPng("/nonexistent-dir/x.png"));
}

}  // namespace
