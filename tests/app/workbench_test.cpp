// The workbench as start-up paints it, pixel for pixel, the text screen it
// clears, and the charge glyph.
#include "app/workbench.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program.h"
#include "field/field_state.h"
#include "gfx/graphics.h"
#include "gfx/null_display.h"
#include "tests/app/session.h"

namespace {

using apptest::Font;
using apptest::RenderText;
using apptest::ToCp866;

struct Button {
  int x1, y1, x2, y2, colour;
  const char* caption;  // UTF-8
  int cx, cy;
};
constexpr Button kButtons[] = {
    {1, 1, 72, 30, gfx::kLightMagenta, "выход", 5, 5},
    {88, 1, 209, 30, gfx::kLightRed, "очистить", 90, 5},
    {225, 1, 356, 30, gfx::kLightBlue, "построить", 227, 5},
    {372, 1, 463, 30, gfx::kLightGreen, "задание", 374, 5},
    {479, 1, 639, 30, gfx::kLightCyan, "демонстрация", 481, 5},
};

// The first screen built from the region table alone; only glyph shapes
// come from the graphics layer.
gfx::Framebuffer ExpectedWorkbench() {
  gfx::Framebuffer want;
  for (int y = 40; y <= 399; ++y) {
    for (int x = 20; x <= 620; ++x) {
      const bool grid = (x - 20) % 40 == 0 || (y >= 80 && y % 40 == 0);
      want.At(x, y) = grid ? gfx::kDarkGrey : gfx::kLightGrey;
    }
  }
  for (const Button& b : kButtons) {
    for (int y = b.y1; y <= b.y2; ++y) {
      for (int x = b.x1; x <= b.x2; ++x) want.At(x, y) = static_cast<uint8_t>(b.colour);
    }
    const gfx::Framebuffer text = RenderText(Font::kStroked, b.cx, b.cy, ToCp866(b.caption));
    for (size_t i = 0; i < want.pixels.size(); ++i) {
      if (text.pixels[i]) want.pixels[i] = gfx::kBlack;
    }
  }
  const gfx::Framebuffer credits =
      RenderText(Font::kBitmap, 388, 460, ToCp866("ПРОГРАММА ТЕРНОВАЛ 10\"Г\""));
  for (size_t i = 0; i < want.pixels.size(); ++i) {
    if (credits.pixels[i]) want.pixels[i] = gfx::kLightGrey;
  }
  return want;
}

TEST(Workbench, StartUpPaintsTheRegionTable) {
  const gfx::Framebuffer want = ExpectedWorkbench();
  apptest::StartUpOnly();
  const gfx::Framebuffer& got = gfx::Screen();
  const auto diff = apptest::FirstDifference(got, want, 0, 0, 639, 479);
  EXPECT_FALSE(diff) << *diff;
  // Spot checks of what the picture must never show.
  EXPECT_EQ(got.At(110, 40), gfx::kLightGrey) << "no grid line along the field's top edge";
  EXPECT_EQ(got.At(110, 400), gfx::kBlack) << "the status strip cuts the grid";
  EXPECT_EQ(got.At(20, 399), gfx::kDarkGrey);
  // The repaint leaves the 8x8 font and the credits' light grey current.
  EXPECT_EQ(gfx::State().text.font, gfx::kDefaultFont);
  EXPECT_EQ(gfx::State().colour, gfx::kLightGrey);
  EXPECT_EQ(gfx::State().fill_colour, gfx::kLightCyan);
}

// Started from a terminal, the program clears its text screen first.
TEST(Workbench, StartUpClearsATerminalsTextScreen) {
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0) << "no pseudo-terminal: " << errno;
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const int screen = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(screen, 0);
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(screen, STDOUT_FILENO);
  apptest::StartUpOnly();
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(screen);
  // With the terminal's other end closed, a read past what was written ends.
  std::string shown;
  char buffer[256];
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
    shown.append(buffer, static_cast<size_t>(n));
  ::close(terminal);
  EXPECT_EQ(shown, "\033[H\033[2J");
}

// Start-up empties whatever the table held and forgets every traced point.
TEST(Workbench, StartUpBeginsWithAnEmptyTable) {
  app::ResetProgramState();
  field::FieldState& m = field::State();
  for (int i = 1; i <= 5; ++i) {
    m.ChargeTable.value[i] = static_cast<int16_t>(-10 * i);
    m.ChargeTable.x[i] = static_cast<int16_t>(100 + 40 * i);
    m.ChargeTable.y[i] = 200;
  }
  m.NextSlot = 6;
  m.NextDrawn = 40;
  gfx::NullDisplay display;
  gfx::SetDisplay(&display);
  app::StartUp(EQUIPOT_RESOURCE_BUILD_DIR);
  gfx::SetDisplay(nullptr);
  EXPECT_TRUE(m.ChargeTable == field::ChargeSlots{});
  EXPECT_EQ(m.NextSlot, 1);
  EXPECT_EQ(m.NextDrawn, 1);
}

// A repaint draws the glyphs from slot 1 up, so where they overlap each
// later ring and label stops the fills of those after it, not before it.
TEST(Workbench, RepaintDrawsTheGlyphsInSlotOrder) {
  struct Charge {
    int16_t value, x, y;
  };
  // Overlapping rings, and a label across an earlier ring.
  constexpr Charge kCharges[] = {{-30, 300, 200}, {30, 307, 200}, {-5, 312, 204}, {7, 300, 219}};
  struct Case {
    const char* name;
    app::Charges charges;
    int drawn;  // glyphs the repaint draws, with the table's next slot at 4
  };
  const Case cases[] = {{"none", app::Charges::kNone, 0},
                        {"placed", app::Charges::kPlaced, 3},
                        {"with the pending one", app::Charges::kWithPending, 4}};
  for (const Case& c : cases) {
    apptest::StartUpOnly();
    for (int i = 0; i < c.drawn; ++i)
      app::DrawChargeGlyph(kCharges[i].value, kCharges[i].x, kCharges[i].y);
    const gfx::Framebuffer want = gfx::Screen();

    apptest::StartUpOnly();
    field::FieldState& m = field::State();
    for (int i = 0; i < 4; ++i) {
      m.ChargeTable.value[i + 1] = kCharges[i].value;
      m.ChargeTable.x[i + 1] = kCharges[i].x;
      m.ChargeTable.y[i + 1] = kCharges[i].y;
    }
    m.NextSlot = 4;
    gfx::PutPixel(300, 100, gfx::kLightGreen);  // the field is painted anew
    app::RedrawWorkbench(c.charges);
    const auto diff = apptest::FirstDifference(gfx::Screen(), want, 0, 0, 639, 479);
    EXPECT_FALSE(diff) << c.name << ": " << *diff;
    EXPECT_EQ(gfx::State().colour, c.drawn ? gfx::kLightCyan : gfx::kLightGrey) << c.name;
  }
}

TEST(Workbench, CaptionsAreStrokesInsideTheirBars) {
  for (const Button& b : kButtons) {
    const gfx::Framebuffer text = RenderText(Font::kStroked, b.cx, b.cy, ToCp866(b.caption));
    int inked = 0;
    for (int y = 0; y < gfx::kScreenHeight; ++y) {
      for (int x = 0; x < gfx::kScreenWidth; ++x) {
        if (!text.At(x, y)) continue;
        ++inked;
        EXPECT_TRUE(x > b.x1 && x < b.x2 && y > b.y1 && y < b.y2)
            << b.caption << " pokes out at " << x << "," << y;
      }
    }
    EXPECT_GT(inked, 0) << b.caption;
  }
}

TEST(Workbench, TextsAreTheirCodePage866Bytes) {
  EXPECT_EQ(app::kCreditsLine.view(),
            "\x8F\x90\x8E\x83\x90\x80\x8C\x8C\x80 \x92\x85\x90\x8D\x8E\x82\x80\x8B 10\"\x83\"");
  EXPECT_EQ(app::kDemoCaption.view(), "\xA4\xA5\xAC\xAE\xAD\xE1\xE2\xE0\xA0\xE6\xA8\xEF");
  for (const app::ToolbarButton& b : app::kToolbar) {
    const auto& ref = kButtons[static_cast<int>(b.command)];
    EXPECT_EQ(b.caption, ToCp866(ref.caption));
  }
}

TEST(Workbench, RepaintKeepsWhatLiesOutsideItsRegions) {
  apptest::StartUpOnly();
  // Marks in the margins, the gaps, row 0 and the band under the toolbar.
  const std::pair<int, int> marks[] = {{5, 200}, {630, 300}, {0, 10},  {80, 15}, {217, 20},
                                       {365, 5}, {470, 29},  {300, 0}, {300, 35}};
  for (auto [x, y] : marks) gfx::PutPixel(x, y, gfx::kLightGreen);
  gfx::PutPixel(310, 310, gfx::kLightGreen);  // inside the field: painted over
  app::RedrawWorkbench(app::Charges::kNone);
  for (auto [x, y] : marks) EXPECT_EQ(gfx::Screen().At(x, y), gfx::kLightGreen) << x << "," << y;
  EXPECT_EQ(gfx::Screen().At(310, 310), gfx::kLightGrey);
}

struct GlyphCase {
  const char* name;
  int16_t value;
  int fill;
};

class ChargeGlyph : public testing::TestWithParam<GlyphCase> {};

TEST_P(ChargeGlyph, RingFillAndLabel) {
  const GlyphCase c = GetParam();
  constexpr int16_t x = 310, y = 210;
  const gfx::Framebuffer ring = apptest::RenderScratch([] {
    gfx::SetColor(gfx::kWhite);
    gfx::Circle(x, y, 5);
  });
  const std::string label = std::to_string(c.value);
  const gfx::Framebuffer text = RenderText(Font::kBitmap, x, y - 15, label);

  apptest::StartUpOnly();
  const gfx::Framebuffer before = gfx::Screen();
  app::DrawChargeGlyph(c.value, x, y);
  const gfx::Framebuffer& got = gfx::Screen();
  for (int py = y - 20; py <= y + 8; ++py) {
    for (int px = x - 8; px <= x + 40; ++px) {
      const int dx = px - x, dy = py - y;
      int want = before.At(px, py);
      if (ring.At(px, py) || text.At(px, py)) {
        want = gfx::kLightCyan;
      } else if (dx * dx + dy * dy <= 9) {
        want = c.fill;  // well inside the ring
      } else if (dx * dx + dy * dy < 25) {
        continue;  // between: the ring's exact shape is the graphics layer's
      }
      ASSERT_EQ(got.At(px, py), want) << c.name << " at " << px << "," << py;
    }
  }
  EXPECT_EQ(gfx::State().colour, gfx::kLightCyan);
}

INSTANTIATE_TEST_SUITE_P(Values, ChargeGlyph,
                         testing::Values(GlyphCase{"positive", 30, gfx::kLightMagenta},
                                         GlyphCase{"zero", 0, gfx::kLightMagenta},
                                         GlyphCase{"negative", -999, gfx::kLightBlue}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ChargeGlyph, CentreAlreadyLightCyanGetsNoFill) {
  apptest::StartUpOnly();
  gfx::PutPixel(310, 210, gfx::kLightCyan);
  app::DrawChargeGlyph(30, 310, 210);
  for (int py = 204; py <= 216; ++py) {
    for (int px = 304; px <= 316; ++px) {
      EXPECT_NE(gfx::Screen().At(px, py), gfx::kLightMagenta) << px << "," << py;
    }
  }
}

TEST(ChargeGlyph, FillStopsAtAnEarlierRing) {
  apptest::StartUpOnly();
  app::DrawChargeGlyph(-30, 300, 200);
  app::DrawChargeGlyph(30, 307, 200);  // the rings overlap
  const gfx::Framebuffer& s = gfx::Screen();
  EXPECT_EQ(s.At(298, 200), gfx::kLightBlue) << "the later fill got into the earlier glyph";
  EXPECT_EQ(s.At(309, 200), gfx::kLightMagenta);
}

}  // namespace
