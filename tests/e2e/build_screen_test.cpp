// The build through the whole program: demonstration, OK, and the lines on
// the screen are exactly the points the construction plotted; a second
// build with the same number of charges first paints them light red.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "app/screen_canvas.h"
#include "field/charge_table.h"
#include "field/construction.h"
#include "gfx/graphics.h"
#include "tests/e2e/run_program.h"

namespace {

using PointSet = std::set<std::pair<int, int>>;

struct Build {
  PointSet stored;   // every entry of DrawnPoints
  PointSet plotted;  // what the build draws light green: seeds and points inside the field
  int next_drawn = 0;
};

// The demonstration charges built for target on their own, outside the program.
Build BuildDemo(int16_t target) {
  const e2e::ScratchGraphics graphics;
  field::ResetField();
  field::LoadDemoCharges();
  field::State().TargetPotential = target;
  app::ScreenCanvas canvas;
  field::BuildEquipotentials(canvas);
  Build b;
  b.next_drawn = field::State().NextDrawn;
  for (int k = 1; k < field::State().NextDrawn; ++k) {
    b.stored.insert({field::State().DrawnPoints.x[k], field::State().DrawnPoints.y[k]});
  }
  for (int y = 31; y < gfx::kScreenHeight; ++y) {
    for (int x = 0; x < gfx::kScreenWidth; ++x) {
      if (gfx::Screen().At(x, y) == gfx::kLightGreen) b.plotted.insert({x, y});
    }
  }
  return b;
}

PointSet PixelsOf(const gfx::Framebuffer& s, int colour) {
  PointSet p;
  for (int y = 31; y < gfx::kScreenHeight; ++y) {  // below the toolbar
    for (int x = 0; x < gfx::kScreenWidth; ++x) {
      if (s.At(x, y) == colour) p.insert({x, y});
    }
  }
  return p;
}

bool InsideField(const std::pair<int, int>& p) {
  return p.first > 20 && p.first < 620 && p.second > 40 && p.second < 400;
}

TEST(BuildScreen, DemonstrationLinesAreThePlottedPoints) {
  const Build expected = BuildDemo(100);
  EXPECT_EQ(expected.next_drawn, 579);
  // Every stored point inside the field is plotted; the five closed lines
  // never leave it.
  for (const auto& p : expected.stored) EXPECT_TRUE(InsideField(p));
  EXPECT_EQ(expected.plotted, expected.stored);

  e2e::RunResult r;
  const auto screen = e2e::ReplayToScreen("demo-100", "click 500 15\nclick 370 255\n", &r);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(screen);
  EXPECT_EQ(PixelsOf(*screen, gfx::kLightGreen), expected.stored);
  EXPECT_TRUE(PixelsOf(*screen, gfx::kLightRed).empty());
}

TEST(BuildScreen, SecondBuildPaintsTheFirstOnesPointsLightRed) {
  const Build first = BuildDemo(100);
  const Build second = BuildDemo(50);
  // Demonstration (target 100), then build again with target 50:
  // ОЧИСТИТЬ, 5, 0, OK.
  e2e::RunResult r;
  const auto screen = e2e::ReplayToScreen(
      "demo-twice",
      "click 500 15\nclick 370 255\n"
      "click 290 15\nclick 370 150\nclick 261 214\nclick 261 262\nclick 370 255\n",
      &r);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(screen);
  EXPECT_EQ(PixelsOf(*screen, gfx::kLightGreen), second.plotted);
  // Light red is exactly the first build's points that the second did not draw over.
  PointSet red_expected;
  for (const auto& p : first.stored) {
    if (!second.plotted.count(p) && p.second >= 31) red_expected.insert(p);
  }
  EXPECT_FALSE(red_expected.empty());
  EXPECT_EQ(PixelsOf(*screen, gfx::kLightRed), red_expected);
}

}  // namespace
