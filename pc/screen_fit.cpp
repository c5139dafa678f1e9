/*
 * Works out, in device pixels, where a 4:3 picture of the screen and an optional bar go in a room,
 * then maps between device and screen pixels through that fit. FitScreen converts the room's
 * units, tries the bar in both places and returns a ScreenFit, which the mapping functions read. A
 * floor division finds the screen pixel under a device pixel, and the matching ceiling division
 * finds the first device pixel of a screen pixel. Drawing and pointer handling both rest on this
 * pair, so the two must change together.
 */
#include "pc/screen_fit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace pc {

namespace {

constexpr int kWidth = gfx::kScreenWidth, kHeight = gfx::kScreenHeight;
// The screen's 4:3 in its smallest whole numbers: a picture is k of these
// units across and down.
constexpr int kUnit = std::gcd(kWidth, kHeight);
constexpr int kUnitW = kWidth / kUnit, kUnitH = kHeight / kUnit;
static_assert(kUnitW == 4 && kUnitH == 3);

// A position worked out as n / ratio, times ratio again, can come back a
// hair under n: it still means device pixel n.
constexpr double kNudge = 1.0 / 1024;
// Far beyond any real room, so that no product overflows.
constexpr double kMaxUnits = 1 << 20;

// Rounds towards minus infinity, where plain division rounds towards zero; b must be positive.
// FloorDiv(-1, 640) is -((1 + 639) / 640) = -1, so a point just left of the picture does not land
// on screen column 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// A NaN would pass through clamp, and converting it to an integer is undefined, so non-finite
// values become 0.
double Bounded(double v) { return std::isfinite(v) ? std::clamp(v, -kMaxUnits, kMaxUnits) : 0; }

// Whole device pixels within `units` of the host's units.
int32_t DevicePixels(double units, double ratio) {
  return static_cast<int32_t>(std::max(0.0, std::floor(Bounded(units * ratio) + kNudge)));
}
// Whole device pixels a thickness of `units` takes.
int32_t DeviceThickness(double units, double ratio) {
  // Rounds up so that the bar gets its full thickness; the nudge keeps 50.0005 at 50 instead of
  // 51.
  return static_cast<int32_t>(std::max(0.0, std::ceil(Bounded(units * ratio) - kNudge)));
}

struct Picture {
  int32_t w = 0, h = 0, whole = 0, share = 0;
};

// The largest picture for an area of width x height device pixels: whole
// where that fills enough of the limiting dimension, else the largest k.
Picture Largest(int32_t width, int32_t height) {
  // k is at least 1, so even an area of no size gets a 4x3 picture, which is then larger than the
  // area.
  const int32_t k = std::max(1, std::min(width / kUnitW, height / kUnitH));
  const bool width_limits = int64_t{width} * kUnitH <= int64_t{height} * kUnitW;
  const int64_t limit = width_limits ? width : height;
  Picture p{kUnitW * k, kUnitH * k, 0, 0};
  const int32_t whole = k / kUnit;
  const int64_t whole_size = int64_t{whole} * (width_limits ? kWidth : kHeight);
  // For 1400x1000, k is 333 and whole is 2: 960 rows fill 96 % of the height, so the picture
  // becomes 1280x960. For 1366x768, k is 256 and 480 rows are too few, so it stays 1024x768.
  if (whole >= 1 && 10 * whole_size >= kWholeShareTenths * limit) {
    p = {whole * kWidth, whole * kHeight, whole, 0};
  }
  const int64_t shown = width_limits ? p.w : p.h;
  p.share = limit > 0 ? static_cast<int32_t>(shown * 10000 / limit) : 0;
  return p;
}

int32_t Centred(int32_t room, int32_t size) { return std::max(0, (room - size) / 2); }

int ScreenColumn(const ScreenFit& fit, int64_t dx) {
  return static_cast<int>(FloorDiv((dx - fit.picture.x) * kWidth, fit.picture.w));
}
int ScreenRow(const ScreenFit& fit, int64_t dy) {
  return static_cast<int>(FloorDiv((dy - fit.picture.y) * kHeight, fit.picture.h));
}
// The first device column (row) that shows screen column (row) s, relative
// to the picture.
int64_t FirstColumn(const ScreenFit& fit, int64_t x) { return CeilDiv(x * fit.picture.w, kWidth); }
int64_t FirstRow(const ScreenFit& fit, int64_t y) { return CeilDiv(y * fit.picture.h, kHeight); }

}  // namespace

// The size check fails the build when a field is added without its word; the offset checks below
// catch groups that change places.
static_assert(sizeof(ScreenFit) == sizeof(int32_t) * static_cast<size_t>(FitWord::kCount));
static_assert(offsetof(ScreenFit, picture) ==
              sizeof(int32_t) * static_cast<size_t>(FitWord::kPictureX));
static_assert(offsetof(ScreenFit, bar) == sizeof(int32_t) * static_cast<size_t>(FitWord::kBarX));
static_assert(offsetof(ScreenFit, bar_place) ==
              sizeof(int32_t) * static_cast<size_t>(FitWord::kBarPlace));
static_assert(offsetof(ScreenFit, whole) == sizeof(int32_t) * static_cast<size_t>(FitWord::kWhole));
static_assert(offsetof(ScreenFit, share) == sizeof(int32_t) * static_cast<size_t>(FitWord::kShare));

int BarTextPx(double viewport_height) {
  // A height of 1080 gives 21.6, so 22 px; 600 gives 12, which the minimum raises to 14.
  const double share = std::ceil(Bounded(viewport_height) * kBarTextShare - kNudge);
  return std::max(kBarTextMinPx, static_cast<int>(share));
}

ScreenFit FitScreen(const Room& room, const BarNeeds& bar) {
  const double ratio =
      room.device_ratio > 0 && std::isfinite(room.device_ratio) ? room.device_ratio : 1.0;
  ScreenFit fit;
  fit.room_width = DevicePixels(room.width, ratio);
  fit.room_height = DevicePixels(room.height, ratio);
  const int32_t width = fit.room_width, height = fit.room_height;
  const int32_t below = DeviceThickness(bar.below, ratio);
  const int32_t beside = DeviceThickness(bar.beside, ratio);

  Picture p;
  if (below == 0 && beside == 0) {
    p = Largest(width, height);
    fit.picture = {Centred(width, p.w), Centred(height, p.h), p.w, p.h};
  } else {
    const Picture under = Largest(width, std::max(0, height - below));
    const Picture side = Largest(std::max(0, width - beside), height);
    // In a 1920x1080 room with a bar 50 high or 200 wide, the picture is 1280x960 above the bar
    // but 1440x1080 next to it, so the bar goes beside. Both are centred as one block: the picture
    // starts at (1920 - 1640) / 2 = 140 and the bar at 1580.
    if (side.w > under.w) {
      p = side;
      fit.bar_place = BarPlace::kBeside;
      const int32_t left = Centred(width, p.w + beside);
      fit.picture = {left, Centred(height, p.h), p.w, p.h};
      fit.bar = {left + p.w, 0, beside, height};
    } else {
      p = under;
      fit.bar_place = BarPlace::kBelow;
      const int32_t top = Centred(height, p.h + below);
      fit.picture = {Centred(width, p.w), top, p.w, p.h};
      fit.bar = {0, top + p.h, width, below};
    }
  }
  fit.whole = p.whole;
  fit.share = p.share;
  return fit;
}

ScreenFit FitDevicePixels(int width, int height) {
  return FitScreen({static_cast<double>(width), static_cast<double>(height), 1.0});
}

ScreenPoint ScreenPointAt(const ScreenFit& fit, int dx, int dy) {
  if (fit.picture.empty()) return {dx, dy};  // no fit made yet
  return {ScreenColumn(fit, dx), ScreenRow(fit, dy)};
}

ScreenPoint ScreenPointAt(const ScreenFit& fit, double device_ratio, double x, double y) {
  const auto device = [&](double v) {
    // Floor, not a plain cast: -0.5 must become pixel -1, not 0.
    return static_cast<int>(std::floor(Bounded(v * device_ratio) + kNudge));
  };
  return ScreenPointAt(fit, device(x), device(y));
}

DeviceRect DeviceSpan(const ScreenFit& fit, const ScreenRect& r) {
  const ScreenRect c{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, kWidth),
                     std::min(r.y1, kHeight)};
  if (c.empty() || fit.picture.empty()) return {};
  // Both ends use the same rounding, so neighbouring rectangles neither overlap nor leave a gap.
  // In a picture 1024 wide, screen columns 10 and 11 start at ceil(16) = 16 and end before
  // ceil(19.2) = 20.
  const int64_t x0 = FirstColumn(fit, c.x0), x1 = FirstColumn(fit, c.x1);
  const int64_t y0 = FirstRow(fit, c.y0), y1 = FirstRow(fit, c.y1);
  if (x0 >= x1 || y0 >= y1) return {};
  return {static_cast<int32_t>(fit.picture.x + x0), static_cast<int32_t>(fit.picture.y + y0),
          static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0)};
}

DevicePoint DevicePointOf(const ScreenFit& fit, int x, int y) {
  // end is exclusive. When no device pixel shows the screen pixel, end equals first and the result
  // is first.
  const auto middle = [](int64_t first, int64_t end) {
    return (first + std::max(end - 1, first)) / 2;
  };
  return {
      static_cast<int32_t>(fit.picture.x + middle(FirstColumn(fit, x), FirstColumn(fit, x + 1))),
      static_cast<int32_t>(fit.picture.y + middle(FirstRow(fit, y), FirstRow(fit, y + 1)))};
}

ScaledPlan PlanScaled(const ScreenFit& fit, const ScreenRect& r) {
  ScaledPlan plan;
  plan.span = DeviceSpan(fit, r);
  if (plan.span.empty()) return plan;
  plan.clipped = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, kWidth),
                  std::min(r.y1, kHeight)};
  plan.column.resize(static_cast<size_t>(plan.span.w));
  for (size_t i = 0; i < plan.column.size(); ++i) {
    plan.column[i] = static_cast<size_t>(ScreenColumn(fit, plan.span.x + static_cast<int64_t>(i)));
  }
  // This depends on the rectangle, not only on the factor: in a picture 1024 wide, screen column 2
  // shows in device column 4 alone, so a rectangle of just that column qualifies. Rows are not
  // checked and may still repeat.
  plan.one_to_one = plan.column.size() == static_cast<size_t>(plan.clipped.x1 - plan.clipped.x0);
  for (size_t i = 0; plan.one_to_one && i < plan.column.size(); ++i) {
    plan.one_to_one = plan.column[i] == static_cast<size_t>(plan.clipped.x0) + i;
  }
  plan.row.resize(static_cast<size_t>(plan.span.h));
  for (size_t i = 0; i < plan.row.size(); ++i) {
    plan.row[i] = ScreenRow(fit, plan.span.y + static_cast<int64_t>(i));
  }
  return plan;
}

}  // namespace pc
