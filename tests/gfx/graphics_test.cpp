// The drawing operations over the framebuffer: extents, clipping, the
// circle's ring, flood-fill bounds, graphics state, the display's refreshes,
// the driver file's reader and the failure paths.
#include "gfx/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "gfx/driver_file.h"
#include "gfx/null_display.h"
#include "os/process.h"
#include "tests/support/test_files.h"

namespace {

using gfx::Screen;

// Graphics started on a display of the test's kind.
template <typename D>
class GraphicsOn : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::ResetGraphics();
    gfx::SetDisplay(&display_);
    gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, EQUIPOT_RESOURCE_BUILD_DIR);
    ASSERT_TRUE(gfx::State().initialised);
  }
  void TearDown() override {
    gfx::SetDisplay(nullptr);
    gfx::ResetGraphics();
  }
  static int Count(int colour) {
    int n = 0;
    for (uint8_t p : Screen().pixels) n += p == colour;
    return n;
  }
  D display_;
};
using GraphicsTest = GraphicsOn<gfx::NullDisplay>;

TEST_F(GraphicsTest, InitGraphClearsToBlackAndSetsDefaults) {
  EXPECT_EQ(Count(gfx::kBlack), gfx::kScreenWidth * gfx::kScreenHeight);
  EXPECT_EQ(gfx::State().text.font, gfx::kDefaultFont);
  EXPECT_EQ(gfx::State().text.size, 1);
  // Entered again over a picture, the graphics start from a black screen.
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightGrey);
  gfx::Bar(20, 40, 620, 399);
  gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, EQUIPOT_RESOURCE_BUILD_DIR);
  ASSERT_TRUE(gfx::State().initialised);
  EXPECT_EQ(Count(gfx::kBlack), gfx::kScreenWidth * gfx::kScreenHeight);
}

TEST_F(GraphicsTest, BarIsInclusiveAndClipped) {
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightCyan);
  gfx::Bar(479, 1, 640, 30);  // one past the right edge, as the toolbar does
  EXPECT_EQ(Count(gfx::kLightCyan), (639 - 479 + 1) * 30);
  EXPECT_EQ(Screen().At(479, 1), gfx::kLightCyan);
  EXPECT_EQ(Screen().At(639, 30), gfx::kLightCyan);
  EXPECT_EQ(Screen().At(478, 1), gfx::kBlack);
  EXPECT_EQ(Screen().At(479, 0), gfx::kBlack);
  EXPECT_EQ(Screen().At(479, 31), gfx::kBlack);

  gfx::SetFillStyle(gfx::kSolidFill, gfx::kBlack);
  gfx::Bar(0, 400, 640, 480);
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kRed);
  gfx::Bar(-50, -50, -1, -1);  // wholly off the screen: nothing
  EXPECT_EQ(Count(gfx::kRed), 0);

  // Corners in any order fill the same bar.
  const std::array<int, 4> corners[] = {
      {300, 300, 310, 320}, {310, 300, 300, 320}, {300, 320, 310, 300}, {310, 320, 300, 300}};
  for (const auto& [x1, y1, x2, y2] : corners) {
    gfx::SetFillStyle(gfx::kSolidFill, gfx::kBlack);
    gfx::Bar(0, 0, 639, 479);
    gfx::SetFillStyle(gfx::kSolidFill, gfx::kRed);
    gfx::Bar(x1, y1, x2, y2);
    EXPECT_EQ(Count(gfx::kRed), 11 * 21) << x1 << "," << y1 << "-" << x2 << "," << y2;
    EXPECT_EQ(Screen().At(300, 300), gfx::kRed);
    EXPECT_EQ(Screen().At(310, 320), gfx::kRed);
  }
}

// A bar over any edge of the screen fills up to that edge's own row or
// column, the edge included, and nothing wraps round to the other side.
TEST_F(GraphicsTest, BarsOverEachEdgeFillTheEdgeRowOrColumn) {
  struct Case {
    int x1, y1, x2, y2;
    int left, top, right, bottom;  // what shows of it
  };
  const Case cases[] = {
      {-5, 100, 3, 110, 0, 100, 3, 110},         // over the left edge
      {100, -5, 110, 3, 100, 0, 110, 3},         // over the top edge
      {630, 100, 645, 110, 630, 100, 639, 110},  // over the right edge
      {100, 470, 110, 485, 100, 470, 110, 479},  // over the bottom edge
      {-1, -1, 0, 0, 0, 0, 0, 0},                // the top left pixel alone
      {639, 479, 640, 480, 639, 479, 639, 479},  // the bottom right pixel alone
      {0, 400, 640, 480, 0, 400, 639, 479},      // the status strip's bar
      {-10, -10, 700, 500, 0, 0, 639, 479},      // the whole screen and more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + "-" + std::to_string(c.x2) +
                 "," + std::to_string(c.y2));
    Screen() = gfx::Framebuffer{};
    gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightBlue);
    gfx::Bar(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Count(gfx::kLightBlue), (c.right - c.left + 1) * (c.bottom - c.top + 1));
    EXPECT_EQ(Screen().At(c.left, c.top), gfx::kLightBlue);
    EXPECT_EQ(Screen().At(c.right, c.bottom), gfx::kLightBlue);
  }
}

TEST_F(GraphicsTest, LinesIncludeBothEndsInTheCurrentColour) {
  struct Case {
    int x1, y1, x2, y2, pixels;
  };
  const Case cases[] = {
      {20, 40, 20, 480, 440},           // vertical grid line, clipped at the bottom
      {3 * 9, 402, 3 * 9 - 3, 402, 4},  // a progress mark drawn right to left
      {18, 40, 18, 40, 1},              // a single point
      {0, 0, 9, 3, 10},                 // shallow diagonal: one pixel per column
      {600, 20, 700, 20, 40},           // along a row, clipped at the right edge
      {5, 0, -10, 0, 6},                // along row 0, clipped at the left edge
      {639, 470, 639, 479, 10},         // down the last column to the last row
      {0, 480, 100, 480, 0},            // along the row just below the screen
      {10, -1, 90, -1, 0},              // along the row just above it
      {640, 0, 640, 100, 0},            // down the column just right of it
      {-1, 10, -1, 90, 0},              // down the column just left of it
  };
  for (const Case& c : cases) {
    gfx::ResetGraphics();
    gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, EQUIPOT_RESOURCE_BUILD_DIR);
    gfx::SetColor(gfx::kDarkGrey);
    gfx::Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Count(gfx::kDarkGrey), c.pixels) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    if (c.pixels > 0) {
      EXPECT_EQ(Screen().At(c.x1, c.y1), gfx::kDarkGrey);
    }
  }
}

// A slanted line is Bresenham's points from the first end to the second,
// each drawn where it is on the screen: whole, and cut at every edge.
TEST_F(GraphicsTest, SlantedLinesAreBresenhamsPointsClippedOneByOne) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {100, 100, 137, 112}, {137, 112, 100, 100},  // shallow, both ways
      {100, 100, 91, 160},  {91, 160, 100, 100},   // steep, both ways
      {0, 479, 639, 0},                            // corner to corner
      {-20, 30, 40, 50},    {600, 10, 660, 40},    // cut at the left, at the right
      {200, -15, 230, 25},  {300, 470, 280, 500},  // cut at the top, at the bottom
      {-30, -40, -5, -1},                          // wholly off the screen
  };
  for (const Case& c : cases) {
    gfx::ResetGraphics();
    gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, EQUIPOT_RESOURCE_BUILD_DIR);
    gfx::SetColor(gfx::kYellow);
    gfx::Line(c.x1, c.y1, c.x2, c.y2);
    gfx::Framebuffer expected;
    const int dx = std::abs(c.x2 - c.x1), sx = c.x1 < c.x2 ? 1 : -1;
    const int dy = -std::abs(c.y2 - c.y1), sy = c.y1 < c.y2 ? 1 : -1;
    int x = c.x1, y = c.y1, err = dx + dy;
    for (;;) {
      if (x >= 0 && x < gfx::kScreenWidth && y >= 0 && y < gfx::kScreenHeight) {
        expected.At(x, y) = gfx::kYellow;
      }
      if (x == c.x2 && y == c.y2) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
    EXPECT_TRUE(Screen().pixels == expected.pixels)
        << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
}

TEST_F(GraphicsTest, RectangleIsAnOutline) {
  gfx::SetColor(gfx::kDarkGrey);
  gfx::Rectangle(220, 140, 300, 160);
  EXPECT_EQ(Count(gfx::kDarkGrey), 2 * 81 + 2 * 19);
  EXPECT_EQ(Screen().At(220, 140), gfx::kDarkGrey);
  EXPECT_EQ(Screen().At(300, 160), gfx::kDarkGrey);
  EXPECT_EQ(Screen().At(260, 150), gfx::kBlack);
}

// A charge glyph's ring at (300, 200) on the grey field, over a dark grey
// grid line from (x1, y1) to (x2, y2).
void RingOverAGridLine(int x1, int y1, int x2, int y2) {
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightGrey);
  gfx::Bar(0, 0, 639, 479);
  gfx::SetColor(gfx::kDarkGrey);
  gfx::Line(x1, y1, x2, y2);
  gfx::SetColor(gfx::kLightCyan);
  gfx::Circle(300, 200, 5);
}

TEST_F(GraphicsTest, CircleIsASymmetricClosedRingThatHoldsAFill) {
  RingOverAGridLine(300, 150, 300, 250);
  for (int dy = -6; dy <= 6; ++dy) {
    for (int dx = -6; dx <= 6; ++dx) {
      const uint8_t p = Screen().At(300 + dx, 200 + dy);
      EXPECT_EQ(p == gfx::kLightCyan, Screen().At(300 - dx, 200 + dy) == gfx::kLightCyan);
      EXPECT_EQ(p == gfx::kLightCyan, Screen().At(300 + dy, 200 + dx) == gfx::kLightCyan);
    }
  }
  EXPECT_EQ(Screen().At(305, 200), gfx::kLightCyan);
  EXPECT_EQ(Screen().At(300, 195), gfx::kLightCyan);
  EXPECT_NE(Screen().At(306, 200), gfx::kLightCyan);

  gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightMagenta);
  gfx::FloodFill(300, 200, gfx::kLightCyan);
  int inside = 0;
  for (int y = 0; y < gfx::kScreenHeight; ++y) {
    for (int x = 0; x < gfx::kScreenWidth; ++x) {
      if (Screen().At(x, y) != gfx::kLightMagenta) continue;
      ++inside;
      EXPECT_LT((x - 300) * (x - 300) + (y - 200) * (y - 200), 25) << x << "," << y;
    }
  }
  EXPECT_GT(inside, 50);  // the grid line inside was filled too
  EXPECT_EQ(Screen().At(300, 196), gfx::kLightMagenta);
  EXPECT_EQ(Screen().At(300, 190), gfx::kDarkGrey);
}

// The ring of every charge glyph, pixel for pixel.
TEST_F(GraphicsTest, TheRingOfRadiusFiveIsTheseElevenRows) {
  constexpr std::string_view kRing =
      "...#####..."
      "..#.....#.."
      ".#.......#."
      "#.........#"
      "#.........#"
      "#.........#"
      "#.........#"
      "#.........#"
      ".#.......#."
      "..#.....#.."
      "...#####...";
  gfx::SetColor(gfx::kLightCyan);
  gfx::Circle(300, 200, 5);
  int inked = 0;
  for (int dy = -5; dy <= 5; ++dy) {
    for (int dx = -5; dx <= 5; ++dx) {
      const bool ring = kRing[static_cast<size_t>((dy + 5) * 11 + dx + 5)] == '#';
      inked += ring;
      EXPECT_EQ(Screen().At(300 + dx, 200 + dy) == gfx::kLightCyan, ring) << dx << "," << dy;
    }
  }
  EXPECT_EQ(Count(gfx::kLightCyan), inked);
}

// The charge glyph's fill: seeded at the ring's centre over a grid line, it
// takes every pixel inside the ring and not one outside.
TEST_F(GraphicsTest, AFillSeededAtTheRingsCentreTakesExactlyItsInside) {
  constexpr std::string_view kFilled =
      "...#####..."
      "..#ooooo#.."
      ".#ooooooo#."
      "#ooooooooo#"
      "#ooooooooo#"
      "#ooooooooo#"
      "#ooooooooo#"
      "#ooooooooo#"
      ".#ooooooo#."
      "..#ooooo#.."
      "...#####...";
  RingOverAGridLine(0, 202, 639, 202);
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightMagenta);
  gfx::FloodFill(300, 200, gfx::kLightCyan);
  for (int dy = -5; dy <= 5; ++dy) {
    for (int dx = -5; dx <= 5; ++dx) {
      const char want = kFilled[static_cast<size_t>((dy + 5) * 11 + dx + 5)];
      const int outside = dy == 2 ? gfx::kDarkGrey : gfx::kLightGrey;
      const int inside = want == 'o' ? gfx::kLightMagenta : outside;
      const int colour = want == '#' ? gfx::kLightCyan : inside;
      EXPECT_EQ(Screen().At(300 + dx, 200 + dy), colour) << dx << "," << dy;
    }
  }
  EXPECT_EQ(Count(gfx::kLightMagenta), 69);
  EXPECT_EQ(Screen().At(294, 202), gfx::kDarkGrey);
  EXPECT_EQ(Screen().At(306, 202), gfx::kDarkGrey);
}

TEST_F(GraphicsTest, FloodFillStopsAtTheBorderColourOnly) {
  gfx::SetColor(gfx::kLightCyan);
  gfx::Rectangle(10, 10, 20, 20);
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kRed);
  gfx::Bar(12, 12, 14, 14);  // already in the fill colour: filled through
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightBlue);
  gfx::FloodFill(15, 15, gfx::kLightCyan);
  EXPECT_EQ(Count(gfx::kLightBlue), 9 * 9);
  EXPECT_EQ(Count(gfx::kRed), 0);

  // A seed on the border colour fills nothing.
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kYellow);
  gfx::FloodFill(10, 15, gfx::kLightCyan);
  EXPECT_EQ(Count(gfx::kYellow), 0);

  // Unbounded: the fill runs to the screen's edges and stops there.
  gfx::FloodFill(100, 100, gfx::kLightCyan);
  EXPECT_EQ(Count(gfx::kYellow), 640 * 480 - 9 * 9 - 40);
}

// Each fill notes what it reaches in memory kept between fills: nothing an
// earlier fill reached may stop a later one, however many fills came between.
TEST_F(GraphicsTest, FloodFillIsWholeAfterAnyNumberOfFills) {
  gfx::SetColor(gfx::kLightCyan);
  gfx::Rectangle(10, 10, 20, 20);
  gfx::Rectangle(30, 30, 32, 32);  // one pixel inside
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightBlue);
  gfx::FloodFill(15, 15, gfx::kLightCyan);
  ASSERT_EQ(Count(gfx::kLightBlue), 9 * 9);
  for (int n = 1; n <= 70000; ++n) {
    const int small = n % 2 ? gfx::kRed : gfx::kGreen;
    gfx::SetFillStyle(gfx::kSolidFill, small);
    gfx::FloodFill(31, 31, gfx::kLightCyan);
    ASSERT_EQ(Screen().At(31, 31), small) << "fill " << n;
    if (n % 10000 != 0) continue;
    const int large = n % 20000 ? gfx::kYellow : gfx::kLightBlue;
    gfx::SetFillStyle(gfx::kSolidFill, large);
    gfx::FloodFill(15, 15, gfx::kLightCyan);
    ASSERT_EQ(Count(large), 9 * 9) << "fill " << n;
  }
}

TEST_F(GraphicsTest, PutPixelIsClipped) {
  gfx::PutPixel(621, 279, gfx::kLightGreen);
  gfx::PutPixel(-1, 5, gfx::kLightGreen);
  gfx::PutPixel(640, 5, gfx::kLightGreen);
  gfx::PutPixel(5, 480, gfx::kLightGreen);
  EXPECT_EQ(Count(gfx::kLightGreen), 1);
  EXPECT_EQ(Screen().At(621, 279), gfx::kLightGreen);
}

TEST_F(GraphicsTest, StateCarriesOverBetweenCalls) {
  gfx::SetColor(gfx::kLightCyan);
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightGrey);
  gfx::Bar(0, 0, 5, 5);
  gfx::Line(0, 10, 5, 10);
  EXPECT_EQ(gfx::State().colour, gfx::kLightCyan);
  EXPECT_EQ(gfx::State().fill_colour, gfx::kLightGrey);
  EXPECT_EQ(Screen().At(3, 10), gfx::kLightCyan);
}

// Each operation changes only its own part of the state: drawing leaves the
// colour, the fill and the text style as they were, and each setter leaves
// the others' parts, so what a later step relies on is what was set last.
TEST_F(GraphicsTest, EachOperationChangesOnlyItsOwnPartOfTheState) {
  const int font = gfx::InstallUserFont("bdld");
  enum class Sets { kNothing, kColour, kFill, kText };
  struct Op {
    const char* name;
    void (*run)(int font);
    Sets sets;
  };
  const Op ops[] = {
      {"PutPixel light green", [](int) { gfx::PutPixel(50, 50, gfx::kLightGreen); },
       Sets::kNothing},
      {"PutPixel light red", [](int) { gfx::PutPixel(51, 50, gfx::kLightRed); }, Sets::kNothing},
      {"Bar", [](int) { gfx::Bar(60, 60, 70, 70); }, Sets::kNothing},
      {"Line", [](int) { gfx::Line(0, 100, 30, 110); }, Sets::kNothing},
      {"Rectangle", [](int) { gfx::Rectangle(100, 100, 120, 110); }, Sets::kNothing},
      {"Circle", [](int) { gfx::Circle(200, 200, 5); }, Sets::kNothing},
      {"FloodFill", [](int) { gfx::FloodFill(200, 200, gfx::kLightCyan); }, Sets::kNothing},
      {"OutTextXY", [](int) { gfx::OutTextXY(300, 300, "12"); }, Sets::kNothing},
      {"InstallUserFont", [](int) { gfx::InstallUserFont("bdld"); }, Sets::kNothing},
      {"SetColor", [](int) { gfx::SetColor(gfx::kRed); }, Sets::kColour},
      {"SetFillStyle", [](int) { gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightMagenta); },
       Sets::kFill},
      {"SetTextStyle", [](int f) { gfx::SetTextStyle(f, gfx::kHorizontal, 1); }, Sets::kText},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    gfx::SetColor(gfx::kLightCyan);
    gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightGrey);
    gfx::SetTextStyle(gfx::kDefaultFont, gfx::kHorizontal, 1);
    op.run(font);
    const gfx::GraphicsState& st = gfx::State();
    EXPECT_EQ(st.colour, op.sets == Sets::kColour ? gfx::kRed : gfx::kLightCyan);
    EXPECT_EQ(st.fill_pattern, gfx::kSolidFill);
    EXPECT_EQ(st.fill_colour, op.sets == Sets::kFill ? gfx::kLightMagenta : gfx::kLightGrey);
    EXPECT_EQ(st.text.font, op.sets == Sets::kText ? font : gfx::kDefaultFont);
    EXPECT_EQ(st.text.size, 1);
  }
}

TEST_F(GraphicsTest, UserFontKeepsItsNumberAndFallsBackWhenMissing) {
  const int n = gfx::InstallUserFont("bdld");
  EXPECT_NE(n, gfx::kDefaultFont);
  EXPECT_EQ(gfx::InstallUserFont("bdld"), n);

  const test_files::TempDir fonts("nofont");
  const auto& dir = fonts.path();
  for (const char* f : {"vga.drv", "font8x8.fnt"}) {
    std::filesystem::copy_file(std::filesystem::path(EQUIPOT_RESOURCE_BUILD_DIR) / f, dir / f,
                               std::filesystem::copy_options::overwrite_existing);
  }
  {
    std::ofstream garbage(dir / "bdld.font", std::ios::binary);
    garbage << "not a font at all";
  }
  gfx::ResetGraphics();
  gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, dir.string());
  ASSERT_TRUE(gfx::State().initialised);
  const int m = gfx::InstallUserFont("bdld");
  gfx::SetTextStyle(m, gfx::kHorizontal, 1);
  EXPECT_EQ(gfx::State().text.font, gfx::kDefaultFont);
  gfx::SetColor(gfx::kBlack + 15);
  gfx::OutTextXY(5, 5, "A");  // drawn in the 8x8 font, no crash
  int white = Count(gfx::kWhite);
  EXPECT_GT(white, 0);
  // The same pixels as font 0 itself draws there.
  const gfx::Framebuffer fallback = Screen();
  Screen() = gfx::Framebuffer{};
  gfx::SetTextStyle(gfx::kDefaultFont, gfx::kHorizontal, 1);
  gfx::OutTextXY(5, 5, "A");
  EXPECT_TRUE(Screen().pixels == fallback.pixels);
}

// The text style last set picks the font; the ink is the current colour,
// never the fill colour, and the text's top-left corner is where it is put.
TEST_F(GraphicsTest, TextIsDrawnAtItsTopLeftInTheCurrentColour) {
  // The triangles at 1Eh and 1Fh, as font 0 holds them.
  constexpr std::array<uint8_t, 8> kUp = {0x00, 0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x00, 0x00};
  constexpr std::array<uint8_t, 8> kDown = {0x00, 0xFF, 0xFF, 0x7E, 0x3C, 0x18, 0x00, 0x00};
  const auto triangles = [&](int x, int y, uint8_t colour) {
    gfx::Framebuffer want;
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const int bit = 0x80 >> col;
        if (kUp[static_cast<size_t>(row)] & bit) want.At(x + col, y + row) = colour;
        if (kDown[static_cast<size_t>(row)] & bit) want.At(x + 8 + col, y + row) = colour;
      }
    }
    return want;
  };
  const auto stroked = gfx::LoadStrokeFont(std::string(EQUIPOT_RESOURCE_BUILD_DIR) + "/bdld" +
                                           gfx::kStrokeFontExtension);
  ASSERT_TRUE(stroked);
  const int font = gfx::InstallUserFont("bdld");

  struct Case {
    const char* name;
    bool stroked;
    uint8_t colour, fill;
    int x, y;
  };
  const Case cases[] = {
      {"font 0 in light cyan", false, gfx::kLightCyan, gfx::kLightGrey, 100, 50},
      {"stroked in red", true, gfx::kRed, gfx::kLightBlue, 300, 200},
      {"font 0 again after the stroked font", false, gfx::kDarkGrey, gfx::kLightCyan, 17, 431},
      {"stroked in light grey", true, gfx::kLightGrey, gfx::kDarkGrey, 41, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen() = gfx::Framebuffer{};
    gfx::SetTextStyle(c.stroked ? font : gfx::kDefaultFont, gfx::kHorizontal, 1);
    gfx::SetFillStyle(gfx::kSolidFill, c.fill);
    gfx::SetColor(c.colour);
    if (!c.stroked) {
      gfx::OutTextXY(c.x, c.y, "\x1E\x1F");
      EXPECT_TRUE(Screen().pixels == triangles(c.x, c.y, c.colour).pixels);
      continue;
    }
    // Ж then Д (86h, 84h): every point of their strokes is inked, the
    // second glyph one pen advance on, and nothing lies outside the points.
    gfx::OutTextXY(c.x, c.y, "\x86\x84");
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN, pen = c.x;
    for (const size_t code : {size_t{0x86}, size_t{0x84}}) {
      const gfx::StrokeGlyph& glyph = stroked->glyphs[code];
      ASSERT_FALSE(glyph.strokes.empty()) << code;
      for (const auto& stroke : glyph.strokes) {
        for (const gfx::StrokePoint p : stroke) {
          const int px = pen + p.x, py = c.y + p.y;
          EXPECT_EQ(Screen().At(px, py), c.colour) << code << ": " << px << "," << py;
          left = std::min(left, px), right = std::max(right, px);
          top = std::min(top, py), bottom = std::max(bottom, py);
        }
      }
      pen += glyph.advance;
    }
    int inked = 0;
    for (int y = 0; y < gfx::kScreenHeight; ++y) {
      for (int x = 0; x < gfx::kScreenWidth; ++x) {
        const uint8_t p = Screen().At(x, y);
        if (p == gfx::kBlack) continue;
        ++inked;
        EXPECT_EQ(p, c.colour) << x << "," << y;
        EXPECT_TRUE(x >= left && x <= right && y >= top && y <= bottom) << x << "," << y;
      }
    }
    EXPECT_GT(inked, 20);
  }
}

// The stroked font is read when it is first selected and kept: the file
// going afterwards changes nothing.
TEST_F(GraphicsTest, TheStrokedFontIsReadOnceWhenFirstSelected) {
  const test_files::TempDir fonts("fontonce");
  for (const char* f : {"vga.drv", "font8x8.fnt", "bdld.font"}) {
    std::filesystem::copy_file(std::filesystem::path(EQUIPOT_RESOURCE_BUILD_DIR) / f, fonts / f);
  }
  gfx::ResetGraphics();
  gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, fonts.path().string());
  ASSERT_TRUE(gfx::State().initialised);
  const int font = gfx::InstallUserFont("bdld");
  gfx::SetTextStyle(font, gfx::kHorizontal, 1);
  ASSERT_EQ(gfx::State().text.font, font);
  std::filesystem::remove(fonts / "bdld.font");
  gfx::SetTextStyle(gfx::kDefaultFont, gfx::kHorizontal, 1);
  gfx::SetTextStyle(font, gfx::kHorizontal, 1);
  EXPECT_EQ(gfx::State().text.font, font);
  EXPECT_TRUE(gfx::State().stroke_font.has_value());
}

// A display that keeps what its refreshes showed of pixel (0, 0) until it closes.
struct WatchingDisplay : gfx::Display {
  bool Open() override { return true; }
  void Close() override { closed = true; }
  void Refresh(const gfx::Framebuffer& screen) override {
    if (closed) return;
    if (refreshes++ == 0) first_pixel = screen.At(0, 0);
    last_pixel = screen.At(0, 0);
  }
  int refreshes = 0;
  uint8_t first_pixel = 0, last_pixel = 0;
  bool closed = false;
};

using GraphicsDisplay = GraphicsOn<WatchingDisplay>;

// A long drawing reaches the display while it goes on, not only at its end,
// so that a window keeps showing a build.
TEST_F(GraphicsDisplay, ALongDrawingIsShownAsItGoes) {
  gfx::PutPixel(0, 0, gfx::kLightGreen);
  for (int i = 0; i < 1000; ++i) gfx::PutPixel(i % 640, 100, gfx::kLightRed);
  EXPECT_GT(display_.refreshes, 0);
  EXPECT_LT(display_.refreshes, 1000) << "refreshed at every operation";
  EXPECT_EQ(display_.first_pixel, gfx::kLightGreen) << "the refresh showed an older screen";
}

// Leaving graphics shows the last drawing, however few operations it took,
// before the display closes.
TEST_F(GraphicsDisplay, CloseGraphShowsTheLastScreenBeforeClosing) {
  gfx::PutPixel(0, 0, gfx::kLightGreen);
  gfx::CloseGraph();
  EXPECT_TRUE(display_.closed);
  EXPECT_EQ(display_.last_pixel, gfx::kLightGreen);
}

TEST(GraphicsFailure, EveryOperationAfterAFailedInitEndsTheProgram) {
  const std::string missing = "/nonexistent/equipot-resources";
  struct Op {
    const char* name;
    void (*run)();
  };
  const Op ops[] = {
      {"SetFillStyle", [] { gfx::SetFillStyle(gfx::kSolidFill, 7); }},
      {"Bar", [] { gfx::Bar(0, 0, 1, 1); }},
      {"SetColor", [] { gfx::SetColor(8); }},
      {"OutTextXY", [] { gfx::OutTextXY(0, 0, "x"); }},
      {"CloseGraph", [] { gfx::CloseGraph(); }},
      {"Line", [] { gfx::Line(0, 0, 5, 3); }},
      {"Rectangle", [] { gfx::Rectangle(0, 0, 5, 3); }},
      {"Circle", [] { gfx::Circle(20, 20, 5); }},
      {"FloodFill", [] { gfx::FloodFill(20, 20, 11); }},
      {"PutPixel", [] { gfx::PutPixel(1, 1, 10); }},
      {"InstallUserFont", [] { gfx::InstallUserFont("bdld"); }},
      {"SetTextStyle", [] { gfx::SetTextStyle(gfx::kDefaultFont, gfx::kHorizontal, 1); }},
  };
  for (const Op& op : ops) {
    gfx::ResetGraphics();
    gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, missing);
    EXPECT_TRUE(gfx::State().init_failed);
    testing::internal::CaptureStdout();
    int code = -1;
    try {
      op.run();
    } catch (const os::ProcessExit& e) {
      code = e.code;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BGI Error: Graphics not initialized (use InitGraph)\n")
        << op.name;
    EXPECT_EQ(code, 1) << op.name;
  }
  gfx::ResetGraphics();
}

TEST(GraphicsFailure, DisplayThatCannotOpenFailsTheInitAndSaysWhy) {
  struct NoDisplay : gfx::Display {
    bool Open() override { return false; }
    void Close() override {}
    std::string OpenError() const override { return reason; }
    std::string reason;
  } none;
  for (const std::string reason : {"", "the X server went away"}) {
    none.reason = reason;
    gfx::ResetGraphics();
    gfx::SetDisplay(&none);
    gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, EQUIPOT_RESOURCE_BUILD_DIR);
    EXPECT_FALSE(gfx::State().initialised);
    EXPECT_TRUE(gfx::State().init_failed);
    EXPECT_EQ(gfx::State().init_error, reason.empty() ? "no display could be opened"
                                                      : "no display could be opened: " + reason);
  }
  gfx::SetDisplay(nullptr);
  gfx::ResetGraphics();
}

// A mode of the driver file that is not 640x480 with 16 colours fails the
// start, whichever of the three differs.
TEST(GraphicsFailure, AModeOfAnotherSizeOrColourCountIsRefused) {
  const test_files::TempDir dir("modes");
  std::filesystem::copy_file(std::filesystem::path(EQUIPOT_RESOURCE_BUILD_DIR) / "font8x8.fnt",
                             dir / "font8x8.fnt");
  const std::string modes[] = {"800 480 16", "640 350 16", "640 480 256", "640 480 2"};
  for (const std::string& mode : modes) {
    {
      std::ofstream out(dir / "vga.drv", std::ios::binary | std::ios::trunc);
      out << "EQUIPOT VGA DRIVER 1\nmode 2 " << mode << "\n";
    }
    gfx::ResetGraphics();
    gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, dir.path().string());
    EXPECT_FALSE(gfx::State().initialised) << mode;
    EXPECT_TRUE(gfx::State().init_failed) << mode;
    EXPECT_NE(gfx::State().init_error.find("not 640x480 with 16"), std::string::npos)
        << mode << ": " << gfx::State().init_error;
  }
  gfx::ResetGraphics();
}

// The driver file as a text editor may leave it: comments, blank lines and
// CR LF line ends are read; anything else not a mode line refuses the file.
TEST(DriverFile, ReadsItsModesAndRefusesAnythingElse) {
  using Modes = std::optional<std::vector<int>>;  // nullopt: refused
  struct Case {
    const char* name;
    std::string text;
    Modes modes;
  };
  const std::string magic = "EQUIPOT VGA DRIVER 1";
  const std::vector<Case> cases = {
      {"as shipped", magic + "\n# modes\nmode 0 640 200 16\nmode 2 640 480 16\n",
       std::vector{0, 2}},
      {"blank lines, no last line end", magic + "\n\nmode 2 640 480 16\n\nmode 1 640 350 16",
       std::vector{2, 1}},
      {"CR LF", magic + "\r\n# modes\r\nmode 2 640 480 16\r\n", std::vector{2}},
      {"nothing but the magic", magic + "\n", std::vector<int>{}},
      {"another magic", "EQUIPOT VGA DRIVER 2\nmode 2 640 480 16\n", std::nullopt},
      {"empty", "", std::nullopt},
      {"a word not a mode", magic + "\nmodes 2 640 480 16\n", std::nullopt},
      {"a number short", magic + "\nmode 2 640 480\n", std::nullopt},
      {"something after", magic + "\nmode 2 640 480 16 x\n", std::nullopt},
      {"no colours", magic + "\nmode 2 640 480 0\n", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<unsigned char> bytes(c.text.begin(), c.text.end());
    const std::optional<gfx::DriverInfo> info = gfx::ParseDriverFile(bytes);
    Modes got;
    if (info) {
      got.emplace();
      for (const gfx::DriverMode& m : info->modes) got->push_back(m.number);
    }
    EXPECT_EQ(got, c.modes) << c.name;
  }
}

TEST(GraphicsFailure, AWrongDriverIsNamed) {
  gfx::ResetGraphics();
  gfx::InitGraph(3, gfx::kVgaHiMode, EQUIPOT_RESOURCE_BUILD_DIR);
  EXPECT_EQ(gfx::State().init_error, "driver 3 is not the VGA driver (9)");
  gfx::InitGraph(gfx::kVgaDriver, 7, EQUIPOT_RESOURCE_BUILD_DIR);
  EXPECT_EQ(gfx::State().init_error,
            std::string(EQUIPOT_RESOURCE_BUILD_DIR) + "/vga.drv: the driver has no mode 7");
  gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, EQUIPOT_RESOURCE_BUILD_DIR);
  EXPECT_TRUE(gfx::State().initialised);
  EXPECT_EQ(gfx::State().init_error, "");
  gfx::ResetGraphics();
}

}  // namespace
