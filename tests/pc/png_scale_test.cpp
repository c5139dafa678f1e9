// Pictures for print: the screen scaled by whole factors, nearest neighbour,
// and the names a PNG may be written under.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pc/png_file.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

struct Decoded {
  png_uint_32 width = 0, height = 0;
  png_uint_32 colormap_entries = 0;
  std::vector<png_byte> rgb;
};

std::optional<Decoded> Decode(const std::vector<uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  Decoded d{image.width, image.height, image.colormap_entries, {}};
  image.format = PNG_FORMAT_RGB;
  d.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return std::nullopt;
  return d;
}

// Every colour on every row and column, in stripes one pixel wide, so that
// a block shifted or stretched by one shows.
gfx::Framebuffer Stripes() {
  gfx::Framebuffer fb;
  for (size_t y = 0; y < gfx::kScreenHeight; ++y) {
    for (size_t x = 0; x < gfx::kScreenWidth; ++x) {
      fb.pixels[y * gfx::kScreenWidth + x] = static_cast<uint8_t>((x * 3 + y * 5 + x / 7) % 16);
    }
  }
  return fb;
}

TEST(PngScale, EachScreenPixelBecomesABlockOfItsColour) {
  const gfx::Framebuffer fb = Stripes();
  for (const int scale : {1, 2, 3, 4, pc::kMaxPngScale}) {
    SCOPED_TRACE(scale);
    const std::vector<uint8_t> bytes = pc::EncodePng(fb, scale);
    ASSERT_FALSE(bytes.empty());
    const std::optional<Decoded> d = Decode(bytes);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->width, 640u * static_cast<unsigned>(scale));
    ASSERT_EQ(d->height, 480u * static_cast<unsigned>(scale));
    EXPECT_EQ(d->colormap_entries, 16u);
    size_t wrong = 0;
    for (size_t y = 0; y < d->height; ++y) {
      for (size_t x = 0; x < d->width; ++x) {
        const gfx::Rgb want =
            gfx::kVgaPalette[fb.pixels[(y / static_cast<size_t>(scale)) * gfx::kScreenWidth +
                                       x / static_cast<size_t>(scale)]];
        const png_byte* got = &d->rgb[(y * d->width + x) * 3];
        if (got[0] != want.r || got[1] != want.g || got[2] != want.b) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
  // The default is the screen itself, byte for byte.
  EXPECT_EQ(pc::EncodePng(fb), pc::EncodePng(fb, 1));
}

TEST(PngScale, ScalesOutsideTheRangeAreNotEncoded) {
  const gfx::Framebuffer fb;
  for (const int scale : {0, -1, pc::kMaxPngScale + 1}) {
    EXPECT_TRUE(pc::EncodePng(fb, scale).empty()) << scale;
  }
  const test_files::TempDir dir("png-scale");
  const os::WriteResult r = pc::WritePng((dir / "x.png").string(), fb, {}, 0);
  EXPECT_FALSE(r);
  EXPECT_FALSE(fs::exists(dir / "x.png"));
}

TEST(PngScale, AFileNameMustEndInPngAndADeviceOrFifoTakesAnyName) {
  const test_files::TempDir dir("png-name");
  std::ofstream(dir / "notes.txt") << "keep";
  std::ofstream(dir / "old.PNG") << "old";
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_directories(dir / "folder");
  fs::create_symlink(dir / "notes.txt", dir / "link.png");
  fs::create_symlink(dir / "old.PNG", dir / "link-to-png");
  fs::create_symlink("/dev/null", dir / "null-link");
  const std::string refused =
      "the picture is a PNG, and a file's name must end in .png (a device or FIFO, such as "
      "/dev/stdout, takes any name)";
  struct Case {
    std::string path;
    bool refused;
  };
  const Case cases[] = {
      {(dir / "new.png").string(), false},
      {(dir / "new.Png").string(), false},
      {(dir / "old.PNG").string(), false},
      {(dir / "new.jpg").string(), true},
      {(dir / "new").string(), true},
      {(dir / "png").string(), true},
      {".png", false},  // a name that is the ending alone ends in it
      {(dir / "new.png.txt").string(), true},
      {(dir / "notes.txt").string(), true},
      {(dir / "missing-folder" / "x.gif").string(), true},
      // A link is judged by the name given; what it leads to is written.
      {(dir / "link.png").string(), false},
      {(dir / "link-to-png").string(), true},
      // Devices and FIFOs, straight or through a link, take any name.
      {"/dev/null", false},
      {(dir / "null-link").string(), false},
      {(dir / "pipe").string(), false},
      // Not a name fault: CheckWritable says what a folder is.
      {(dir / "folder").string(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::PngNameFault(c.path), c.refused ? refused : "") << c.path;
  }
}

}  // namespace
