// The fit of the workbench into a window or a viewport, and the mapping
// between device pixels and screen pixels, held to figures worked out by
// hand for each room.
#include "pc/screen_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pc {
namespace {

constexpr int kW = gfx::kScreenWidth, kH = gfx::kScreenHeight;

bool Inside(const DeviceRect& inner, int32_t width, int32_t height) {
  return inner.x >= 0 && inner.y >= 0 && inner.x + inner.w <= width && inner.y + inner.h <= height;
}
bool Overlap(const DeviceRect& a, const DeviceRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The screens teachers and students have. The bar's thickness is what the
// page measures at its text size (BarTextPx): a row of buttons and the
// status line below, or a column of buttons beside; on the upright phone
// the buttons wrap into two rows.
struct DeviceScreen {
  const char* name;
  double css_width, css_height, ratio;
  int text_px;
  double bar_below, bar_beside;
  BarPlace place;
  int whole;
  int32_t width, height;  // the picture, device px
  int32_t share;          // of the limiting dimension, in ten-thousandths
  int32_t x, y;           // where the picture sits: it and the bar centred together
};
constexpr DeviceScreen kScreens[] = {
    // 390x749 left below: 1170 device px across limit; 2 would be 55 %.
    {"phone upright", 390, 844, 3, 17, 95, 170, BarPlace::kBelow, 0, 1168, 876, 9982, 1, 685},
    // Below would give whole 2 (1280x960); beside leaves 2112x1170 for 1560.
    {"phone sideways", 844, 390, 3, 14, 56, 140, BarPlace::kBeside, 0, 1560, 1170, 10000, 276, 0},
    {"tablet", 1024, 768, 2, 16, 64, 160, BarPlace::kBelow, 0, 1876, 1407, 9992, 86, 0},
    {"laptop 1280x800", 1280, 800, 1, 16, 64, 160, BarPlace::kBeside, 0, 1064, 798, 9975, 28, 1},
    // 1720x992 beside: 1320x990 fits, and 2 fills 960 of 992.
    {"1920x1080 maximised", 1920, 992, 1, 20, 80, 200, BarPlace::kBeside, 2, 1280, 960, 9677, 220,
     16},
    // Below would give whole 4 (2560x1920); beside 4.5 fills the height.
    {"3840x2160 at 1", 3840, 2160, 1, 44, 176, 440, BarPlace::kBeside, 0, 2880, 2160, 10000, 260,
     0},
    {"3840x2160 at 2", 1920, 1080, 2, 22, 88, 220, BarPlace::kBeside, 0, 2880, 2160, 10000, 260, 0},
};

TEST(ScreenFit, EveryScreenGetsNinetyPercentOfItsLimitingDimension) {
  for (const DeviceScreen& s : kScreens) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(BarTextPx(s.css_height), s.text_px);
    const ScreenFit fit =
        FitScreen({s.css_width, s.css_height, s.ratio}, {s.bar_below, s.bar_beside});
    EXPECT_EQ(fit.room_width, std::lround(s.css_width * s.ratio));
    EXPECT_EQ(fit.room_height, std::lround(s.css_height * s.ratio));
    EXPECT_EQ(fit.bar_place, s.place);
    EXPECT_EQ(fit.whole, s.whole);
    EXPECT_EQ(fit.picture.w, s.width);
    EXPECT_EQ(fit.picture.h, s.height);
    EXPECT_EQ(fit.share, s.share);
    EXPECT_EQ(fit.picture.x, s.x);
    EXPECT_EQ(fit.picture.y, s.y);
    EXPECT_GE(fit.share, 9000);
    // What the bar leaves, measured here from the boxes themselves.
    const bool below = fit.bar_place == BarPlace::kBelow;
    const double left_w = fit.room_width - (below ? 0 : fit.bar.w);
    const double left_h = fit.room_height - (below ? fit.bar.h : 0);
    const bool width_limits = left_w * 3 <= left_h * 4;
    const double shown = width_limits ? fit.picture.w / left_w : fit.picture.h / left_h;
    EXPECT_GE(shown, 0.9);
    EXPECT_EQ(fit.picture.w * 3, fit.picture.h * 4);
    if (fit.whole) {
      EXPECT_EQ(fit.picture.w, kW * fit.whole);
    }
    // The bar takes what it asked for, beside or under the picture, and
    // neither leaves the room.
    EXPECT_EQ(below ? fit.bar.h : fit.bar.w,
              std::lround((below ? s.bar_below : s.bar_beside) * s.ratio));
    EXPECT_TRUE(Inside(fit.picture, fit.room_width, fit.room_height));
    EXPECT_TRUE(Inside(fit.bar, fit.room_width, fit.room_height));
    EXPECT_FALSE(Overlap(fit.picture, fit.bar));
    if (below) {
      EXPECT_EQ(fit.bar.y, fit.picture.y + fit.picture.h);
    } else {
      EXPECT_EQ(fit.bar.x, fit.picture.x + fit.picture.w);
    }
  }
}

// Rooms without a bar (the window), in device pixels: the whole factor
// where it fills 90 % of the limiting dimension, on either side of that
// line, and the fractional factor elsewhere.
TEST(ScreenFit, WholeFactorsWhereTheyFillNinetyPercent) {
  struct Case {
    int width, height;
    int whole;
    int32_t w, h, x, y;
  };
  const Case cases[] = {
      {640, 480, 1, 640, 480, 0, 0},
      {1280, 960, 2, 1280, 960, 0, 0},
      {1280, 1024, 2, 1280, 960, 0, 32},
      {700, 500, 1, 640, 480, 30, 10},      // 480 of 500
      {1400, 1050, 2, 1280, 960, 60, 45},   // 1280 of 1400: 91.4 %
      {1440, 1080, 0, 1440, 1080, 0, 0},    // 2 would be 88.9 %
      {1920, 1080, 0, 1440, 1080, 240, 0},  // 2.25
      {1366, 768, 0, 1024, 768, 171, 0},    // 1.6
      {1280, 800, 0, 1064, 798, 108, 1},
      {1920, 992, 2, 1280, 960, 320, 16},
      {3840, 2160, 0, 2880, 2160, 480, 0},
      // The line itself: 3 fills exactly 90 % of 1600 rows, and of 2133
      // columns just over it; one more row or column and it no longer does.
      {2200, 1600, 3, 1920, 1440, 140, 80},
      {2200, 1601, 0, 2132, 1599, 34, 1},
      {2133, 2000, 3, 1920, 1440, 106, 280},
      {2134, 2000, 0, 2132, 1599, 1, 200},
      // Smaller than the screen: scaled down, whole 0.
      {320, 240, 0, 320, 240, 0, 0},
      {900, 300, 0, 400, 300, 250, 0},
      {390, 844, 0, 388, 291, 1, 276},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const ScreenFit fit = FitDevicePixels(c.width, c.height);
    EXPECT_EQ(fit.whole, c.whole);
    EXPECT_EQ(fit.picture, (DeviceRect{c.x, c.y, c.w, c.h}));
    EXPECT_EQ(fit.bar_place, BarPlace::kNone);
    EXPECT_TRUE(fit.bar.empty());
  }
}

// A room or a bar that comes a hair off whole device pixels in doubles is
// the whole pixels it means: 1000 CSS px at 1.15 is 1149.999..., and a bar
// of 50 at 1.1 is 55.000... A bar that needs part of a device pixel more
// takes the whole pixel, beside or below: 50 at 1.25 is 63.
TEST(ScreenFit, RoomsAndBarsTakeTheWholeDevicePixelsTheyMean) {
  const ScreenFit room = FitScreen({1000, 700, 1.15}, {});
  EXPECT_EQ(room.room_width, 1150);
  EXPECT_EQ(room.room_height, 805);
  const ScreenFit bar = FitScreen({1000, 700, 1.1}, {50, 50});
  ASSERT_EQ(bar.bar_place, BarPlace::kBeside);
  EXPECT_EQ(bar.bar.w, 55);
  const ScreenFit beside = FitScreen({1000, 700, 1.25}, {50, 50});
  ASSERT_EQ(beside.bar_place, BarPlace::kBeside);
  EXPECT_EQ(beside.bar.w, 63);
  const ScreenFit below = FitScreen({700, 1000, 1.25}, {50, 50});
  ASSERT_EQ(below.bar_place, BarPlace::kBelow);
  EXPECT_EQ(below.bar.h, 63);
}

// Where the bar below and the bar beside leave the same picture, it goes below.
TEST(ScreenFit, ATieLeavesTheBarBelow) {
  const ScreenFit fit = FitScreen({700, 560, 1}, {40, 50});
  EXPECT_EQ(fit.picture.w, 640);
  EXPECT_EQ(fit.bar_place, BarPlace::kBelow);
  EXPECT_EQ(fit.bar, (DeviceRect{0, 500, 700, 40}));
}

TEST(ScreenFit, DegenerateRoomsStillGiveAPicture) {
  for (const Room& room : {Room{0, 0, 1}, Room{-5, 10, 1}, Room{100, 100, 0}, Room{100, 100, NAN},
                           Room{INFINITY, 100, 1}}) {
    const ScreenFit fit = FitScreen(room, {});
    EXPECT_GE(fit.picture.w, 4);
    EXPECT_EQ(fit.picture.w * 3, fit.picture.h * 4);
    EXPECT_GE(fit.room_width, 0);
    EXPECT_GE(ScreenPointAt(fit, 0, 0).x, 0);
  }
  // A bar wider than the room leaves it to the other place.
  const ScreenFit fit = FitScreen({800, 600, 1}, {50, 900});
  EXPECT_EQ(fit.bar_place, BarPlace::kBelow);
  EXPECT_EQ(fit.picture.h, 549);
}

TEST(ScreenFit, BarTextGrowsWithTheViewport) {
  const std::pair<double, int> cases[] = {{0, 14},    {390, 14}, {700, 14},  {750, 15},
                                          {844, 17},  {992, 20}, {1000, 20}, {1080, 22},
                                          {2160, 44}, {2400, 48}};
  for (const auto& [height, px] : cases) EXPECT_EQ(BarTextPx(height), px) << height;
}

// The fits at fractional factors the screens above get, and a few more.
std::vector<ScreenFit> FractionalFits() {
  std::vector<ScreenFit> fits;
  for (const DeviceScreen& s : kScreens) {
    const ScreenFit fit =
        FitScreen({s.css_width, s.css_height, s.ratio}, {s.bar_below, s.bar_beside});
    if (!fit.whole) fits.push_back(fit);
  }
  fits.push_back(FitDevicePixels(1366, 768));
  fits.push_back(FitDevicePixels(1000, 750));   // 1.5625
  fits.push_back(FitDevicePixels(2300, 1725));  // 3.59375
  return fits;
}

// Each screen pixel's device span, across or down, against the factor.
void CheckSpans(const ScreenFit& fit, bool across) {
  const int count = across ? kW : kH;
  const int32_t start = across ? fit.picture.x : fit.picture.y;
  const int32_t size = across ? fit.picture.w : fit.picture.h;
  const double factor = fit.Factor();
  int32_t next = start;
  for (int s = 0; s < count; ++s) {
    const ScreenRect r = across ? ScreenRect{s, 0, s + 1, 1} : ScreenRect{0, s, 1, s + 1};
    const DeviceRect span = DeviceSpan(fit, r);
    const int32_t first = across ? span.x : span.y, length = across ? span.w : span.h;
    ASSERT_EQ(first, next) << "pixel " << s;
    ASSERT_TRUE(length == static_cast<int>(std::floor(factor)) ||
                length == static_cast<int>(std::ceil(factor)))
        << "pixel " << s << " is " << length << " device px at " << factor;
    // Every device pixel of the span, its edges included, shows s; the
    // ones just outside show its neighbours (or lie outside the screen).
    for (int32_t d = first - 1; d <= first + length; ++d) {
      const int want = d < first ? s - 1 : d >= first + length ? s + 1 : s;
      const ScreenPoint p =
          across ? ScreenPointAt(fit, d, fit.picture.y) : ScreenPointAt(fit, fit.picture.x, d);
      ASSERT_EQ(across ? p.x : p.y, want) << "device " << d << ", pixel " << s;
    }
    const DevicePoint middle = DevicePointOf(fit, across ? s : 0, across ? 0 : s);
    const int32_t m = across ? middle.x : middle.y;
    ASSERT_TRUE(m >= first && m < first + length) << "pointer of pixel " << s << " at " << m;
    next = first + length;
  }
  EXPECT_EQ(next, start + size);
}

TEST(ScreenMapping, EveryPixelsSpanMapsBackToItAtFractionalFactors) {
  for (const ScreenFit& fit : FractionalFits()) {
    SCOPED_TRACE(std::to_string(fit.room_width) + "x" + std::to_string(fit.room_height) + " at " +
                 std::to_string(fit.Factor()));
    ASSERT_EQ(fit.whole, 0);
    ASSERT_NE(fit.picture.w % kW, 0);
    CheckSpans(fit, true);
    CheckSpans(fit, false);
    // Whole rectangles: the union of their pixels' spans.
    const DeviceRect all = DeviceSpan(fit, {0, 0, kW, kH});
    EXPECT_EQ(all, fit.picture);
    const DeviceRect clipped = DeviceSpan(fit, {-10, -10, 1000, 1000});
    EXPECT_EQ(clipped, fit.picture);
  }
}

TEST(ScreenMapping, WholeFactorsGiveEqualBlocks) {
  for (const auto& [width, height, whole] :
       std::vector<std::tuple<int, int, int>>{{640, 480, 1}, {1280, 1024, 2}, {2200, 1600, 3}}) {
    const ScreenFit fit = FitDevicePixels(width, height);
    ASSERT_EQ(fit.whole, whole);
    for (int x = 0; x < kW; x += 37) {
      const DeviceRect span = DeviceSpan(fit, {x, x % kH, x + 1, x % kH + 1});
      EXPECT_EQ(span, (DeviceRect{fit.picture.x + x * whole, fit.picture.y + (x % kH) * whole,
                                  whole, whole}));
    }
  }
}

TEST(ScreenMapping, PointsOutsideThePictureStayOutside) {
  const ScreenFit fit = FitDevicePixels(1280, 800);  // 1064x798 at 108,1
  const struct {
    int dx, dy;
    ScreenPoint want;
  } cases[] = {
      {0, 0, {-65, -1}},
      {107, 1, {-1, 0}},
      {108, 1, {0, 0}},
      {1171, 798, {639, 479}},
      {1172, 799, {640, 480}},
      {1279, 799, {704, 480}},
      {-3000, -3000, {-1870, -1806}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenPointAt(fit, c.dx, c.dy), c.want) << c.dx << "," << c.dy;
  }
}

// A pointer or a touch in CSS px, as the page gets it: between device
// pixels, or on their edge worked out through the ratio and back.
TEST(ScreenMapping, CssPositionsLandOnThePixelTheyShow) {
  for (const double ratio : {3.0, 2.625, 2.25, 2.0}) {
    SCOPED_TRACE(ratio);
    const ScreenFit fit = FitScreen({390, 844, ratio}, {95, 170});
    ASSERT_EQ(fit.whole, 0);
    for (int x = 0; x < kW; ++x) {
      const DeviceRect span = DeviceSpan(fit, {x, 200, x + 1, 201});
      const double first = span.x / ratio, end = (span.x + span.w) / ratio;
      const double y = (span.y + 0.5) / ratio;
      ASSERT_EQ(ScreenPointAt(fit, ratio, first, y), (ScreenPoint{x, 200})) << x;
      ASSERT_EQ(ScreenPointAt(fit, ratio, (first + end) / 2, y), (ScreenPoint{x, 200})) << x;
      ASSERT_EQ(ScreenPointAt(fit, ratio, end - 0.01 / ratio, y), (ScreenPoint{x, 200})) << x;
      ASSERT_EQ(ScreenPointAt(fit, ratio, end, y).x, x + 1) << x;
    }
  }
}

// The drawing, read back: each value names its screen pixel, so the picture
// says which pixel every device pixel shows, and that must be the pixel a
// tap there maps to.
uint32_t Name(int x, int y) { return 0x80000000u | static_cast<uint32_t>(y << 12 | x); }
const auto kNamedRows = [](int y, int x0, int x1, RowPixels& out) {
  for (int x = x0; x < x1; ++x) out[static_cast<size_t>(x)] = Name(x, y);
};
constexpr uint32_t kUntouched = 0x12345678u;

TEST(ScaledDrawing, EveryDevicePixelShowsThePixelATapThereMapsTo) {
  for (const ScreenFit& fit : FractionalFits()) {
    SCOPED_TRACE(std::to_string(fit.Factor()));
    const auto w = static_cast<size_t>(fit.room_width), h = static_cast<size_t>(fit.room_height);
    std::vector<uint32_t> room(w * h, kUntouched);
    const DeviceRect drawn =
        DrawScaled(fit, {0, 0, kW, kH}, kNamedRows,
                   {reinterpret_cast<uint8_t*>(room.data()), static_cast<std::ptrdiff_t>(w * 4)});
    EXPECT_EQ(drawn, fit.picture);
    std::vector<int> seen(static_cast<size_t>(kW * kH), 0);
    for (int32_t dy = 0; dy < fit.room_height; ++dy) {
      for (int32_t dx = 0; dx < fit.room_width; ++dx) {
        const uint32_t v = room[static_cast<size_t>(dy) * w + static_cast<size_t>(dx)];
        const bool in = dx >= fit.picture.x && dx < fit.picture.x + fit.picture.w &&
                        dy >= fit.picture.y && dy < fit.picture.y + fit.picture.h;
        if (!in) {
          ASSERT_EQ(v, kUntouched) << dx << "," << dy;
          continue;
        }
        const ScreenPoint p = ScreenPointAt(fit, dx, dy);
        ASSERT_EQ(v, Name(p.x, p.y)) << dx << "," << dy;
        ++seen[static_cast<size_t>(p.y * kW + p.x)];
      }
    }
    // Every screen pixel is shown, as a block of floor or ceil of the
    // factor each way.
    const int lo = static_cast<int>(std::floor(fit.Factor())),
              hi = static_cast<int>(std::ceil(fit.Factor()));
    for (size_t i = 0; i < seen.size(); ++i) {
      ASSERT_TRUE(seen[i] == lo * lo || seen[i] == lo * hi || seen[i] == hi * hi)
          << "pixel " << i % kW << "," << i / kW << " shown " << seen[i] << " times";
    }
  }
}

TEST(ScaledDrawing, APartDrawsOnlyItsOwnPixelsInAnyWidthOfPixel) {
  const ScreenFit fit = FitDevicePixels(1366, 768);  // 1.6
  const ScreenRect part{100, 50, 103, 52};
  for (const int bpp : {4, 3, 2}) {
    SCOPED_TRACE(bpp);
    // The buffer holds the picture alone: its corner is the target's origin.
    const auto w = static_cast<size_t>(fit.picture.w), h = static_cast<size_t>(fit.picture.h);
    const auto pitch = w * static_cast<size_t>(bpp) + 5;
    std::vector<uint8_t> picture(pitch * h, 0xEE);
    const DeviceRect drawn = DrawScaled(
        fit, part, kNamedRows,
        {picture.data(), static_cast<std::ptrdiff_t>(pitch), bpp, fit.picture.x, fit.picture.y});
    // Columns 160, 161.6, 163.2, 164.8 and rows 80, 81.6, 83.2: whole
    // device pixels 160..164 by 80..83.
    EXPECT_EQ(drawn, (DeviceRect{fit.picture.x + 160, fit.picture.y + 80, 5, 4}));
    for (size_t y = 0; y < h; ++y) {
      for (size_t x = 0; x < w; ++x) {
        const uint8_t* got = &picture[y * pitch + x * static_cast<size_t>(bpp)];
        const bool in = x >= 160 && x < 165 && y >= 80 && y < 84;
        uint32_t want = 0xEEEEEEEEu;
        if (in) {
          const ScreenPoint p = ScreenPointAt(fit, fit.picture.x + static_cast<int>(x),
                                              fit.picture.y + static_cast<int>(y));
          ASSERT_TRUE(p.x >= part.x0 && p.x < part.x1 && p.y >= part.y0 && p.y < part.y1);
          want = Name(p.x, p.y);
        }
        uint32_t low = 0;
        std::memcpy(&low, got, static_cast<size_t>(bpp));
        const uint32_t mask = bpp == 4 ? ~0u : (1u << (8 * bpp)) - 1;
        ASSERT_EQ(low & mask, want & mask) << x << "," << y;
      }
    }
  }
}

// The screen's colours, whether the row source writes the device pixels
// itself (the screen's columns one to one) or through a row of values
// (scaled): every device pixel drawn is its screen pixel's colour, and none
// outside the rectangle's span is touched.
TEST(ScaledDrawing, IndexedRowsTakeTheColoursOfTheScreen) {
  gfx::Framebuffer screen;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) screen.At(x, y) = static_cast<uint8_t>((x * 7 + y * 3) % 16);
  }
  std::array<uint32_t, 16> values{};
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x10101);
  const struct {
    int width, height;
    bool one_to_one;
  } kRooms[] = {{640, 480, true}, {640, 600, true}, {2300, 1725, false}};
  const ScreenRect kRects[] = {{0, 0, kW, kH}, {100, 50, 103, 52}, {630, 470, 700, 500}};
  for (const auto& room_size : kRooms) {
    const ScreenFit fit = FitDevicePixels(room_size.width, room_size.height);
    for (const ScreenRect& r : kRects) {
      SCOPED_TRACE(std::to_string(room_size.width) + "x" + std::to_string(room_size.height) +
                   " rect " + std::to_string(r.x0) + "," + std::to_string(r.y0));
      EXPECT_EQ(PlanScaled(fit, r).one_to_one, room_size.one_to_one);
      const auto w = static_cast<size_t>(fit.room_width);
      std::vector<uint32_t> room(w * static_cast<size_t>(fit.room_height), kUntouched);
      const DeviceRect drawn =
          DrawScaled(fit, r, IndexedRows{screen, values},
                     {reinterpret_cast<uint8_t*>(room.data()), fit.room_width * 4});
      EXPECT_EQ(drawn, DeviceSpan(fit, r));
      for (int32_t dy = 0; dy < fit.room_height; ++dy) {
        for (int32_t dx = 0; dx < fit.room_width; ++dx) {
          const uint32_t v = room[static_cast<size_t>(dy) * w + static_cast<size_t>(dx)];
          const bool in =
              dx >= drawn.x && dx < drawn.x + drawn.w && dy >= drawn.y && dy < drawn.y + drawn.h;
          if (!in) {
            ASSERT_EQ(v, kUntouched) << dx << "," << dy;
            continue;
          }
          const ScreenPoint p = ScreenPointAt(fit, dx, dy);
          ASSERT_EQ(v, values[screen.At(p.x, p.y)]) << dx << "," << dy;
        }
      }
    }
  }
}

}  // namespace
}  // namespace pc
