// --screenshot for print and for pipes, as a user runs it: a picture scaled
// by whole factors from the same screen, and a name that would give a PNG
// under another extension refused before anything starts.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "tests/e2e/run_program.h"
#include "tests/support/png_reader.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// A PNG's size and its pixels as palette indices, at any size.
struct Picture {
  png_uint_32 width = 0, height = 0;
  std::vector<uint8_t> index;
};

std::optional<Picture> Read(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  Picture p{image.width, image.height, {}};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    int found = -1;
    for (size_t c = 0; c < gfx::kVgaPalette.size() && found < 0; ++c) {
      const gfx::Rgb& v = gfx::kVgaPalette[c];
      if (v.r == rgb[i] && v.g == rgb[i + 1] && v.b == rgb[i + 2]) found = static_cast<int>(c);
    }
    if (found < 0) return std::nullopt;
    p.index.push_back(static_cast<uint8_t>(found));
  }
  return p;
}

// How many pixels of the picture are not the screen's pixel they scale.
size_t Mismatches(const Picture& p, const gfx::Framebuffer& screen, unsigned scale) {
  size_t wrong = 0;
  for (size_t y = 0; y < p.height; ++y) {
    for (size_t x = 0; x < p.width; ++x) {
      if (p.index[y * p.width + x] !=
          screen.At(static_cast<int>(x / scale), static_cast<int>(y / scale))) {
        ++wrong;
      }
    }
  }
  return wrong;
}

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e::ScratchDir("screenshot");
    script_ = e2e::WriteFile(dir_ + "/demo.txt", "click 500 15\nclick 370 255\n");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_, script_;
};

TEST_F(Screenshot, ScaledPicturesAreTheScreenInBlocks) {
  const std::string exact = dir_ + "/exact.png";
  ASSERT_EQ(e2e::RunEquipot({"--replay", script_, "--screenshot", exact}).exit_code, 0);
  const std::optional<gfx::Framebuffer> screen = test_support::ReadPng(exact);
  ASSERT_TRUE(screen);
  struct Case {
    std::vector<std::string> scale_args;  // after --screenshot PATH
    unsigned scale;
  };
  const Case cases[] = {
      {{}, 1},
      {{"--screenshot-scale", "1"}, 1},
      {{"--screenshot-scale", "2"}, 2},
      {{"--screenshot-scale=4"}, 4},
      {{"--screenshot-scale", "5"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const std::string path = dir_ + "/scaled-" + std::to_string(c.scale) + ".png";
    std::vector<std::string> args{"--replay", script_, "--screenshot", path};
    args.insert(args.end(), c.scale_args.begin(), c.scale_args.end());
    const e2e::RunResult r = e2e::RunEquipot(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::optional<Picture> p = Read(test_files::Slurp(path));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 640 * c.scale);
    EXPECT_EQ(p->height, 480 * c.scale);
    EXPECT_EQ(Mismatches(*p, *screen, c.scale), 0u);
    if (c.scale == 1) {
      EXPECT_EQ(test_files::Slurp(path), test_files::Slurp(exact));
    }
  }
  // Through a pipe, at any scale: standard output is one here.
  const e2e::RunResult piped = e2e::RunEquipot(
      {"--replay", script_, "--screenshot", "/dev/stdout", "--screenshot-scale", "3"});
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  const std::optional<Picture> p = Read(piped.out);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 1920u);
  EXPECT_EQ(Mismatches(*p, *screen, 3), 0u);
}

TEST_F(Screenshot, ANameNotEndingInPngIsRefusedBeforeAnythingStarts) {
  e2e::WriteFile(dir_ + "/notes.txt", "my notes");
  const std::string why =
      ": the picture is a PNG, and a file's name must end in .png (a device or FIFO, such as "
      "/dev/stdout, takes any name)\n";
  for (const std::string name : {"notes.txt", "picture.jpg", "picture", "picture.png.bak"}) {
    SCOPED_TRACE(name);
    const std::string path = dir_ + "/" + name;
    // No display: had it started, graphics would have failed instead.
    const e2e::RunResult r = e2e::RunEquipot({"--replay", script_, "--screenshot", path},
                                             {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "equipot: cannot write " + path + why);
    EXPECT_EQ(r.out, "") << "graphics must not start";
  }
  EXPECT_EQ(test_files::Slurp(dir_ + "/notes.txt"), "my notes");
  EXPECT_EQ(test_files::Names(dir_), (std::set<std::string>{"demo.txt", "notes.txt"}));
  // Any case of .png is a PNG's name.
  const e2e::RunResult upper =
      e2e::RunEquipot({"--replay", script_, "--screenshot", dir_ + "/PICTURE.PNG"});
  EXPECT_EQ(upper.exit_code, 0) << upper.err;
  EXPECT_TRUE(test_support::ReadPng(dir_ + "/PICTURE.PNG"));
}

}  // namespace
