#pragma once
// How a host shows the 640x480 screen: the fit of the workbench (and the bar
// beside or below it) into what the window or the page's viewport leaves,
// the mapping from a device pixel or a pointer position back to the screen
// pixel it shows, and the scaled drawing through that same mapping. Pure
// functions over plain values, so the window and the page share one rule
// and tests reach it without either.
//
// The picture keeps the screen's 4:3 exactly: it is 4k x 3k device pixels
// for a whole number k, so a factor is k/160 device pixels per screen
// pixel. A whole factor (k a multiple of 160) is taken where it fills at
// least 90 % of the limiting dimension of what is left; otherwise the
// largest k that fits. At a fractional factor each screen pixel shows as a
// block of floor or ceil of the factor device pixels across and down,
// nearest neighbour: device column dx of the picture shows screen column
// floor(dx * 640 / w), and screen column x is shown by device columns
// ceil(x * w / 640) .. ceil((x + 1) * w / 640) - 1 (rows the same with 480
// and h). Input maps back by the same formula, so a tap lands on the pixel
// it shows.
//
// For the page, ScreenFit is a block of int32 words (FitWord names each
// offset), which JavaScript reads from the wasm heap as it is.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/graphics.h"

namespace pc {

// The part of the picture that must fill the room: the whole of the
// limiting dimension, or at least this share of it for a whole factor.
inline constexpr int kWholeShareTenths = 9;
// The bar's text: at least this many CSS px, and at least this share of the
// viewport's height, so a projector's audience can read it.
inline constexpr int kBarTextMinPx = 14;
inline constexpr double kBarTextShare = 0.02;

// What the window or the viewport leaves, in the host's own units (CSS px
// in the page, window px in the window), and how many device pixels each
// unit has (the page's devicePixelRatio; 1 in the window).
struct Room {
  double width = 0, height = 0;
  double device_ratio = 1;
};

// The bar's thickness in each place it can go, in the room's units: its
// height when it runs under the workbench, its width when it stands beside
// it. Zero for a host without one (the window).
struct BarNeeds {
  double below = 0;
  double beside = 0;
};

enum class BarPlace : int32_t { kNone = 0, kBelow = 1, kBeside = 2 };

// Device pixels, from the room's top-left corner.
struct DeviceRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool operator==(const DeviceRect&) const = default;
};

// A rectangle of screen pixels, x0..x1-1 by y0..y1-1.
struct ScreenRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  bool operator==(const ScreenRect&) const = default;
};

struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Where everything goes, in device pixels.
struct ScreenFit {
  int32_t room_width = 0, room_height = 0;  // the whole room
  DeviceRect picture;                       // the workbench: 4k x 3k
  DeviceRect bar;                           // the bar's box (empty without one)
  BarPlace bar_place = BarPlace::kNone;
  int32_t whole = 0;  // device pixels per screen pixel when whole, else 0
  // The picture's share of the limiting dimension of what the bar leaves,
  // in ten-thousandths (9000 is 90 %).
  int32_t share = 0;
  bool operator==(const ScreenFit&) const = default;
  // Device pixels per screen pixel (k / 160).
  double Factor() const { return picture.w / static_cast<double>(gfx::kScreenWidth); }
};

// Word offsets of ScreenFit's fields, for the page.
enum class FitWord : int {
  kRoomWidth = 0,
  kRoomHeight,
  kPictureX,
  kPictureY,
  kPictureW,
  kPictureH,
  kBarX,
  kBarY,
  kBarW,
  kBarH,
  kBarPlace,
  kWhole,
  kShare,
  kCount
};

// The bar's text size in CSS px for a viewport this many CSS px high.
int BarTextPx(double viewport_height);

// The fit: the bar beside or below, whichever leaves the larger picture
// (below when they tie), the picture and the bar centred together.
ScreenFit FitScreen(const Room& room, const BarNeeds& bar = {});
// The same for a room already in device pixels, without a bar (the window).
ScreenFit FitDevicePixels(int width, int height);

// The screen pixel that device pixel (dx, dy) of the room shows. Points
// outside the picture map outside the screen (negative, or 640/480 and
// beyond), never onto its edge. A fit not yet made (ScreenFit{}) maps each
// point to itself.
ScreenPoint ScreenPointAt(const ScreenFit& fit, int dx, int dy);
// The same for a position in the room's units (a pointer or a touch in CSS
// px from the viewport's corner), which may fall between device pixels.
ScreenPoint ScreenPointAt(const ScreenFit& fit, double device_ratio, double x, double y);
// The device pixels that show screen rectangle r (clipped to the screen);
// empty where the picture is smaller than the screen and shows none of it.
DeviceRect DeviceSpan(const ScreenFit& fit, const ScreenRect& r);
// The device pixel in the middle of those that show screen pixel (x, y),
// or the nearest one when the picture is smaller than the screen and shows
// none: where a host puts the real pointer when the program moves it.
struct DevicePoint {
  int32_t x = 0, y = 0;
  bool operator==(const DevicePoint&) const = default;
};
DevicePoint DevicePointOf(const ScreenFit& fit, int x, int y);

// One screen row as the values of its pixels, indexed by screen column.
using RowPixels = std::array<uint32_t, gfx::kScreenWidth>;
// A row source fills out[x0] .. out[x1 - 1] with the values screen row y
// shows there (the screen's colours, and whatever the host draws over them,
// the pointer): any callable void(int y, int x0, int x1, RowPixels& out).
// The screen's rows through a table of the 16 colours' values.
struct IndexedRows {
  const gfx::Framebuffer& screen;
  std::array<uint32_t, 16> values;
  void operator()(int y, int x0, int x1, RowPixels& out) const {
    const uint8_t* in = &screen.pixels[gfx::Framebuffer::Index(0, y)];
    for (int x = x0; x < x1; ++x) {
      out[static_cast<size_t>(x)] = values[static_cast<size_t>(in[x] & 15)];
    }
  }
  // The same values straight into 4-byte device pixels, one a screen pixel.
  void Into(int y, int x0, int x1, uint8_t* out) const {
    const uint8_t* in = &screen.pixels[gfx::Framebuffer::Index(0, y)];
    for (int x = x0; x < x1; ++x, out += 4) {
      std::memcpy(out, &values[static_cast<size_t>(in[x] & 15)], 4);
    }
  }
};

// Where the drawing goes: device pixel (x, y) of the room at origin, rows
// pitch bytes apart, each pixel the low bytes_per_pixel bytes of its value
// in the machine's order (4 for the page's RGBA or a 32-bit surface).
struct PixelTarget {
  uint8_t* origin = nullptr;
  std::ptrdiff_t pitch = 0;
  int bytes_per_pixel = 4;
  int32_t x = 0, y = 0;
};
// The screen pixels' columns and rows that DrawScaled's device pixels show:
// the drawing's plan, made once for a rectangle.
struct ScaledPlan {
  DeviceRect span;             // the device pixels drawn; empty: none
  ScreenRect clipped;          // the screen rectangle, clipped to the screen
  std::vector<size_t> column;  // for each device column of span, its screen column
  std::vector<int> row;        // for each device row of span, its screen row
  bool one_to_one = false;     // each device column of span is the next screen column
};
ScaledPlan PlanScaled(const ScreenFit& fit, const ScreenRect& r);

// Draws the device pixels that show screen rectangle r, each the value of
// the screen pixel it shows (the mapping above), and returns them. A
// template, so that the row source is called directly, row by row.
template <class Rows>
DeviceRect DrawScaled(const ScreenFit& fit, const ScreenRect& r, const Rows& rows,
                      const PixelTarget& target) {
  const ScaledPlan plan = PlanScaled(fit, r);
  const DeviceRect& span = plan.span;
  if (span.empty()) return span;
  const auto bpp = static_cast<size_t>(std::clamp(target.bytes_per_pixel, 1, 4));
  // Which byte of a value is the low one, in the machine's order.
  const size_t skip = std::endian::native == std::endian::big ? 4 - bpp : 0;
  const size_t row_bytes = plan.column.size() * bpp;
  RowPixels values{};
  int previous = -1;
  const uint8_t* previous_row = nullptr;
  for (int32_t dy = span.y; dy < span.y + span.h; ++dy) {
    uint8_t* out =
        target.origin + static_cast<std::ptrdiff_t>(dy - target.y) * target.pitch +
        static_cast<std::ptrdiff_t>(span.x - target.x) * static_cast<std::ptrdiff_t>(bpp);
    const int sy = plan.row[static_cast<size_t>(dy - span.y)];
    if (sy == previous) {
      std::memcpy(out, previous_row, row_bytes);
      continue;
    }
    previous = sy;
    previous_row = out;
    // A source that can write device pixels itself does so where they are
    // the screen's columns one to one, with no row of values between.
    if constexpr (requires { rows.Into(sy, 0, 0, out); }) {
      if (bpp == 4 && plan.one_to_one) {
        rows.Into(sy, plan.clipped.x0, plan.clipped.x1, out);
        continue;
      }
    }
    rows(sy, plan.clipped.x0, plan.clipped.x1, values);
    if (bpp == 4) {
      for (size_t i = 0; i < plan.column.size(); ++i) {
        std::memcpy(out + i * 4, &values[plan.column[i]], 4);
      }
    } else {
      for (size_t i = 0; i < plan.column.size(); ++i) {
        const uint32_t v = values[plan.column[i]];
        std::memcpy(out + i * bpp, reinterpret_cast<const uint8_t*>(&v) + skip, bpp);
      }
    }
  }
  return span;
}

}  // namespace pc
