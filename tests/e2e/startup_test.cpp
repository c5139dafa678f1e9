// The program started as a user starts it: the first screen, pixel by pixel,
// and the ways start-up can fail.
#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/graphics.h"
#include "tests/e2e/run_program.h"
#include "tests/support/png_reader.h"

namespace {

namespace fs = std::filesystem;

// "ПРОГРАММА ТЕРНОВАЛ 10"Г"" in code page 866.
constexpr char kCredits[] =
    "\x8F\x90\x8E\x83\x90\x80\x8C\x8C\x80 \x92\x85\x90\x8D\x8E\x82\x80\x8B 10\"\x83\"";

struct Bar {
  int x1, y1, x2, y2, colour;
};
constexpr Bar kToolbar[] = {
    {1, 1, 72, 30, gfx::kLightMagenta}, {88, 1, 209, 30, gfx::kLightRed},
    {225, 1, 356, 30, gfx::kLightBlue}, {372, 1, 463, 30, gfx::kLightGreen},
    {479, 1, 639, 30, gfx::kLightCyan},
};

// The credits line as our own graphics layer draws it, on a scratch screen.
gfx::Framebuffer CreditsAlone() {
  const e2e::ScratchGraphics graphics;
  gfx::SetColor(gfx::kLightGrey);
  gfx::OutTextXY(388, 460, kCredits);
  return gfx::Screen();
}

TEST(StartUp, FirstScreenIsTheWorkbench) {
  e2e::RunResult r;
  const auto screen = e2e::ReplayToScreen("first-screen", "", &r);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(screen);
  const gfx::Framebuffer& s = *screen;

  // The field and its grid: no line along the top edge, none below 399.
  for (int y = 40; y <= 399; ++y) {
    for (int x = 20; x <= 620; ++x) {
      const bool grid = (x - 20) % 40 == 0 || (y >= 80 && y <= 360 && y % 40 == 0);
      ASSERT_EQ(s.At(x, y), grid ? gfx::kDarkGrey : gfx::kLightGrey) << x << "," << y;
    }
  }
  // Row 0, the band under the toolbar, the margins and the gaps stay black.
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(s.At(x, 0), gfx::kBlack) << x;
    for (int y = 31; y <= 39; ++y) ASSERT_EQ(s.At(x, y), gfx::kBlack) << x << "," << y;
  }
  for (int y = 40; y <= 399; ++y) {
    for (int x = 0; x <= 19; ++x) ASSERT_EQ(s.At(x, y), gfx::kBlack);
    for (int x = 621; x <= 639; ++x) ASSERT_EQ(s.At(x, y), gfx::kBlack);
  }
  for (int y = 1; y <= 30; ++y) {
    ASSERT_EQ(s.At(0, y), gfx::kBlack);
    for (auto [a, b] : {std::pair{73, 87}, {210, 224}, {357, 371}, {464, 478}}) {
      for (int x = a; x <= b; ++x) ASSERT_EQ(s.At(x, y), gfx::kBlack) << x << "," << y;
    }
  }
  // Each bar is its colour with black caption strokes strictly inside it.
  for (const Bar& b : kToolbar) {
    int strokes = 0;
    for (int y = b.y1; y <= b.y2; ++y) {
      for (int x = b.x1; x <= b.x2; ++x) {
        const uint8_t p = s.At(x, y);
        const bool edge = y == b.y1 || y == b.y2 || x == b.x1 || x == b.x2;
        if (p == gfx::kBlack && !edge) {
          ++strokes;
        } else {
          ASSERT_EQ(p, b.colour) << x << "," << y;
        }
      }
    }
    EXPECT_GT(strokes, 40) << "caption of the bar at x " << b.x1;
  }
  // The status strip: black but for the credits line (and the pointer readout,
  // which the first cycle of the main loop draws at (2, 420)).
  const gfx::Framebuffer credits = CreditsAlone();
  int credit_pixels = 0;
  for (int y = 400; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (x <= 200 && y >= 410 && y <= 450) continue;
      ASSERT_EQ(s.At(x, y), credits.At(x, y)) << x << "," << y;
      credit_pixels += s.At(x, y) == gfx::kLightGrey;
    }
  }
  EXPECT_GT(credit_pixels, 100);
}

TEST(StartUp, SameScriptSamePicture) {
  const std::string script = "move 100 100\nclick 300 200\nclick 370 255\n";
  const auto a = e2e::ReplayToScreen("same-a", script);
  const auto b = e2e::ReplayToScreen("same-b", script);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->pixels, b->pixels);
}

std::string CopyResources(const std::string& name) {
  const std::string dir = e2e::ScratchDir(name);
  for (const auto& f : fs::directory_iterator(EQUIPOT_RESOURCE_BUILD_DIR)) {
    fs::copy_file(f.path(), fs::path(dir) / f.path().filename());
  }
  return dir;
}

TEST(StartUp, GraphicsThatCannotStartEndWithTheErrorLine) {
  const std::string empty = e2e::ScratchDir("no-resources");
  const std::string no_driver = CopyResources("no-driver");
  fs::remove(fs::path(no_driver) / "vga.drv");
  const std::string bad_driver = CopyResources("bad-driver");
  e2e::WriteFile(bad_driver + "/vga.drv", "EQUIPOT VGA DRIVER 1\nmode 2 320 200 256\n");
  const std::string no_font8 = CopyResources("no-font8");
  fs::remove(fs::path(no_font8) / "font8x8.fnt");
  const std::string script = e2e::WriteFile(empty + "/script.txt", "");

  const std::string bad_font8 = CopyResources("bad-font8");
  e2e::WriteFile(bad_font8 + "/font8x8.fnt", "not a font");
  const std::string junk_driver = CopyResources("junk-driver");
  e2e::WriteFile(junk_driver + "/vga.drv", "MZ\x90\x00");
  // Each cause, named on standard error beside the program's own line.
  struct Case {
    std::string dir, cause;
  };
  const std::vector<Case> cases = {
      {"/nonexistent/equipot", "/nonexistent/equipot/vga.drv: No such file or directory"},
      {empty, empty + "/vga.drv: No such file or directory"},
      {no_driver, no_driver + "/vga.drv: No such file or directory"},
      {bad_driver,
       bad_driver + "/vga.drv: mode 2 is 320x200 with 256 colours, not 640x480 with 16"},
      {junk_driver, junk_driver + "/vga.drv: not a graphics driver file"},
      {no_font8, no_font8 + "/font8x8.fnt: No such file or directory"},
      {bad_font8, bad_font8 + "/font8x8.fnt: not an 8x8 font file"},
  };
  for (const Case& c : cases) {
    const auto r = e2e::RunEquipot({"--resources", c.dir, "--replay", script});
    EXPECT_EQ(r.exit_code, 1) << c.dir;
    EXPECT_EQ(r.out, "BGI Error: Graphics not initialized (use InitGraph)\n") << c.dir;
    EXPECT_EQ(r.err, "equipot: graphics did not start: " + c.cause + "\n");
  }
  // The same through the environment setting.
  const auto r = e2e::RunEquipot({"--replay", script}, {{"EQUIPOT_RESOURCES", empty}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "BGI Error: Graphics not initialized (use InitGraph)\n");
  EXPECT_EQ(r.err,
            "equipot: graphics did not start: " + empty + "/vga.drv: No such file or directory\n");
  for (const std::string& d : {empty, no_driver, bad_driver, no_font8, bad_font8, junk_driver}) {
    fs::remove_all(d);
  }
}

TEST(StartUp, NoDisplayMeansNoGraphics) {
  const auto r =
      e2e::RunEquipot({}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}, 60);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.out, "BGI Error: Graphics not initialized (use InitGraph)\n");
  // SDL's own reason follows ours; it differs from one SDL to the next (and
  // the libraries SDL tries may say something of their own before it).
  const std::string cause = "\nequipot: graphics did not start: no display could be opened: ";
  const size_t at = ("\n" + r.err).find(cause);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_GT(r.err.find('\n', at + cause.size() - 1), at + cause.size() - 1) << r.err;
}

TEST(StartUp, BrokenStrokedFontFallsBackToTheBitmapFont) {
  const std::string missing = CopyResources("font-missing");
  fs::remove(fs::path(missing) / "bdld.font");
  const std::string garbage = CopyResources("font-garbage");
  e2e::WriteFile(garbage + "/bdld.font", std::string(5000, '\x7f'));
  const std::string truncated = CopyResources("font-truncated");
  fs::resize_file(fs::path(truncated) / "bdld.font", 40);

  for (const std::string& dir : {missing, garbage, truncated}) {
    const std::string png = dir + "/out.png";
    const std::string script = e2e::WriteFile(dir + "/script.txt", "move 100 100\n");
    const auto r = e2e::RunEquipot({"--resources", dir, "--replay", script, "--screenshot", png});
    EXPECT_EQ(r.exit_code, 0) << dir << r.err;
    const auto s = test_support::ReadPng(png);
    ASSERT_TRUE(s) << dir;
    // "выход" in the 8x8 font: black pixels in the exit button, within one text row.
    int black = 0;
    for (int y = 1; y <= 30; ++y) {
      for (int x = 1; x <= 72; ++x) {
        if (s->At(x, y) == gfx::kBlack) {
          ++black;
          EXPECT_TRUE(y >= 5 && y < 13) << x << "," << y;
        }
      }
    }
    EXPECT_GT(black, 20) << dir;
    fs::remove_all(dir);
  }
}

TEST(StartUp, HelpAndBadOptions) {
  const auto help = e2e::RunEquipot({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--replay FILE"), std::string::npos);
  const auto bad = e2e::RunEquipot({"--bogus"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("--bogus"), std::string::npos);
}

}  // namespace
