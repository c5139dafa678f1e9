#include "gfx/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "gfx/bitmap_font.h"
#include "gfx/driver_file.h"
#include "gfx/stroke_font.h"
#include "os/process.h"
#include "os/read_file.h"

namespace gfx {

const std::array<Rgb, 16> kVgaPalette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

namespace {

// The first number handed out for a registered font; 1..10 stand for the
// platform's own stroked fonts, which we do not ship.
constexpr int kFirstUserFont = 11;
// Drawing operations between two display refreshes.
constexpr int kRefreshEvery = 256;

// The flood fill's working memory, kept from one fill to the next so that a
// fill costs what it spreads over: a bit per pixel, set while a fill has
// reached the pixel and cleared again at its end, and the pixels reached.
struct FillMemory {
  struct Point {
    int16_t x, y;
  };
  static constexpr size_t kPixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;
  std::unique_ptr<uint64_t[]> reached;  // kPixels bits, made clear at the first fill
  std::unique_ptr<Point[]> queue;       // kPixels: a pixel is queued once at most
};

struct Graphics {
  Framebuffer screen;
  GraphicsState state;
  FillMemory fill_memory;
};

Graphics& G() {
  static Graphics g;
  return g;
}

// Every operation passes through here: without graphics the program ends,
// and now and then the display gets to show what has been drawn.
void Enter() {
  Graphics& g = G();
  if (!g.state.initialised) {
    std::fputs("BGI Error: Graphics not initialized (use InitGraph)\n", stdout);
    std::fflush(stdout);
    os::ExitProcess(os::Ending::kGraphicsFailed);
  }
  if (++g.state.ops_since_refresh >= kRefreshEvery) {
    g.state.ops_since_refresh = 0;
    if (g.state.display) g.state.display->Refresh(g.screen);
  }
}

bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

void Plot(int x, int y, int colour) {
  if (OnScreen(x, y)) G().screen.At(x, y) = static_cast<uint8_t>(colour & 15);
}

// Bresenham, both end points included. A line along a row or a column (most
// of what the program draws) is a run of pixels: set at once, clipped.
void RasterLine(int x1, int y1, int x2, int y2, int colour) {
  const auto ink = static_cast<uint8_t>(colour & 15);
  if (y1 == y2) {
    if (y1 < 0 || y1 >= kScreenHeight) return;
    const int lo = std::max(std::min(x1, x2), 0), hi = std::min(std::max(x1, x2), kScreenWidth - 1);
    if (lo <= hi) std::memset(&G().screen.At(lo, y1), ink, static_cast<size_t>(hi - lo + 1));
    return;
  }
  if (x1 == x2) {
    if (x1 < 0 || x1 >= kScreenWidth) return;
    const int lo = std::max(std::min(y1, y2), 0),
              hi = std::min(std::max(y1, y2), kScreenHeight - 1);
    Framebuffer& screen = G().screen;
    for (int y = lo; y <= hi; ++y) screen.At(x1, y) = ink;
    return;
  }
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  // With both ends on the screen every point between is too, and none needs
  // a clip of its own (the captions' and the field lines' case).
  const bool inside = OnScreen(x1, y1) && OnScreen(x2, y2);
  uint8_t* const pixels = G().screen.pixels.data();
  std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y1) * kScreenWidth + x1;
  for (;;) {
    if (inside || OnScreen(x1, y1)) pixels[at] = ink;
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
      at += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
      at += static_cast<std::ptrdiff_t>(sy) * kScreenWidth;
    }
  }
}

}  // namespace

void SetDisplay(Display* display) { G().state.display = display; }
Framebuffer& Screen() { return G().screen; }
GraphicsState& State() { return G().state; }

// In place: a Graphics holds the screen, too large to build beside it.
void ResetGraphics() {
  Graphics& g = G();
  std::destroy_at(&g);
  std::construct_at(&g);
}

struct OffscreenDrawing::Saved {
  Graphics graphics;
};

OffscreenDrawing::OffscreenDrawing() : saved_(std::make_unique<Saved>()) {
  saved_->graphics = std::move(G());
  G() = Graphics{};
  G().state.initialised = true;
}

OffscreenDrawing::~OffscreenDrawing() { G() = std::move(saved_->graphics); }

namespace {

// InitGraph's failures, each check's text made out of line: a start that
// goes well runs none of it, and the page compiles a function only when it
// is first called.
[[gnu::noinline]] void FailStart(GraphicsState& state, std::string why) {
  state.init_failed = true;
  state.init_error = std::move(why);
}
[[gnu::noinline]] void FailDriver(GraphicsState& state, int driver) {
  FailStart(state, "driver " + std::to_string(driver) + " is not the VGA driver (" +
                       std::to_string(kVgaDriver) + ")");
}
[[gnu::noinline]] void FailFile(GraphicsState& state, const std::string& path,
                                std::string_view why) {
  FailStart(state, path + ": " + std::string(why));
}
[[gnu::noinline]] void FailMode(GraphicsState& state, const std::string& path, int mode,
                                const DriverMode* m) {
  if (!m) return FailStart(state, path + ": the driver has no mode " + std::to_string(mode));
  FailStart(state, path + ": mode " + std::to_string(mode) + " is " + std::to_string(m->width) +
                       "x" + std::to_string(m->height) + " with " + std::to_string(m->colours) +
                       " colours, not 640x480 with 16");
}
[[gnu::noinline]] void FailDisplay(GraphicsState& state, const Display& display) {
  const std::string reason = display.OpenError();
  FailStart(state, "no display could be opened" + (reason.empty() ? "" : ": " + reason));
}

}  // namespace

void InitGraph(int driver, int mode, const std::string& resource_dir) {
  Graphics& g = G();
  // Drawing starts afresh, in place; the host's display and the refresh
  // rhythm go on.
  Display* const display = g.state.display;
  const int ops_since_refresh = g.state.ops_since_refresh;
  std::destroy_at(&g.state);
  std::construct_at(&g.state);
  g.state.display = display;
  g.state.ops_since_refresh = ops_since_refresh;
  g.state.resource_dir = resource_dir.empty() ? std::string(".") : resource_dir;
  const std::string& dir = g.state.resource_dir;
  // Each check that fails says why in the state; the host tells the user.
  if (driver != kVgaDriver) return FailDriver(g.state, driver);
  const std::string driver_path = dir + "/" + kDriverFile;
  std::string why;
  const auto bytes = os::ReadWholeFile(driver_path, 1 << 20, &why);
  if (!bytes) return FailFile(g.state, driver_path, why);
  const auto info = ParseDriverFile(*bytes);
  if (!info) return FailFile(g.state, driver_path, "not a graphics driver file");
  const DriverMode* m = info->Find(mode);
  if (!m || m->width != kScreenWidth || m->height != kScreenHeight || m->colours != 16) {
    return FailMode(g.state, driver_path, mode, m);
  }
  const std::string font_path = dir + "/" + kBitmapFontFile;
  g.state.bitmap_font = LoadBitmapFont(font_path, &why);
  if (!g.state.bitmap_font) return FailFile(g.state, font_path, why);
  if (g.state.display && !g.state.display->Open()) return FailDisplay(g.state, *g.state.display);
  g.screen = Framebuffer{};
  g.state.initialised = true;
}

void CloseGraph() {
  Enter();
  Graphics& g = G();
  if (g.state.display) {
    g.state.display->Refresh(g.screen);
    g.state.display->Close();
  }
  g.state.initialised = false;
}

void SetColor(int colour) {
  Enter();
  G().state.colour = colour & 15;
}

void SetFillStyle(int pattern, int colour) {
  Enter();
  G().state.fill_pattern = pattern;
  G().state.fill_colour = colour & 15;
}

void Bar(int x1, int y1, int x2, int y2) {
  Enter();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  const uint8_t c = static_cast<uint8_t>(G().state.fill_colour);
  if (x1 > x2) return;
  Framebuffer& screen = G().screen;
  for (int y = y1; y <= y2; ++y)
    std::memset(&screen.At(x1, y), c, static_cast<size_t>(x2 - x1 + 1));
}

void Line(int x1, int y1, int x2, int y2) {
  Enter();
  RasterLine(x1, y1, x2, y2, G().state.colour);
}

void Rectangle(int x1, int y1, int x2, int y2) {
  Enter();
  const int c = G().state.colour;
  RasterLine(x1, y1, x2, y1, c);
  RasterLine(x2, y1, x2, y2, c);
  RasterLine(x2, y2, x1, y2, c);
  RasterLine(x1, y2, x1, y1, c);
}

void Circle(int cx, int cy, int radius) {
  Enter();
  const int c = G().state.colour;
  // Midpoint circle: an 8-connected ring, which a 4-connected fill cannot cross.
  int x = radius, y = 0, err = 1 - radius;
  while (x >= y) {
    for (auto [px, py] :
         {std::pair{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}}) {
      Plot(cx + px, cy + py, c);
    }
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void FloodFill(int x, int y, int border) {
  Enter();
  Graphics& g = G();
  border &= 15;
  if (!OnScreen(x, y) || g.screen.At(x, y) == border) return;
  const uint8_t fill = static_cast<uint8_t>(g.state.fill_colour);
  // What the fill has reached, not the fill colour, stops the spread: pixels
  // that already have the fill colour are passed through like any other.
  // Which pixels are filled does not depend on the order they are reached
  // in. The spread calls nothing that may throw: under the web build's
  // exceptions each such call is a trip out to the page and back.
  FillMemory& m = g.fill_memory;
  if (!m.reached) {
    m.reached = std::make_unique<uint64_t[]>(FillMemory::kPixels / 64);
    m.queue.reset(new FillMemory::Point[FillMemory::kPixels]);
  }
  uint64_t* const reached = m.reached.get();
  FillMemory::Point* const queue = m.queue.get();
  size_t head = 0, tail = 0;
  auto push = [&](int px, int py) {
    if (!OnScreen(px, py)) return;
    const size_t i = Framebuffer::Index(px, py);
    const uint64_t bit = uint64_t{1} << (i % 64);
    if ((reached[i / 64] & bit) != 0 || g.screen.pixels[i] == border) return;
    reached[i / 64] |= bit;
    queue[tail++] = {static_cast<int16_t>(px), static_cast<int16_t>(py)};
  };
  push(x, y);
  while (head < tail) {
    const auto [px, py] = queue[head++];
    g.screen.At(px, py) = fill;
    push(px + 1, py);
    push(px - 1, py);
    push(px, py + 1);
    push(px, py - 1);
  }
  // Clear for the next fill: the queue holds every pixel reached.
  for (size_t k = 0; k < tail; ++k) {
    const size_t i = Framebuffer::Index(queue[k].x, queue[k].y);
    reached[i / 64] &= ~(uint64_t{1} << (i % 64));
  }
}

void PutPixel(int x, int y, int colour) {
  Enter();
  Plot(x, y, colour);
}

int InstallUserFont(std::string_view name) {
  Enter();
  // One font is ever registered, so a repeat gets the same number.
  GraphicsState& state = G().state;
  if (state.user_font_number == 0) state.user_font_name = std::string(name);
  state.user_font_number = kFirstUserFont;
  return kFirstUserFont;
}

void SetTextStyle(int font, int direction, int size) {
  Enter();
  Graphics& g = G();
  if (font != kDefaultFont) {
    const bool known = font == g.state.user_font_number;
    if (known && !g.state.user_font_tried) {
      g.state.user_font_tried = true;
      g.state.stroke_font = LoadStrokeFont(g.state.resource_dir + "/" + g.state.user_font_name +
                                           kStrokeFontExtension);
      g.state.user_font_loaded = g.state.stroke_font.has_value();
    }
    if (!known || !g.state.user_font_loaded) {
      // The font cannot be had: the 8x8 font at size 1 takes its place.
      g.state.text = TextStyle{kDefaultFont, direction, 1};
      return;
    }
  }
  g.state.text = TextStyle{font, direction, std::max(size, 1)};
}

void OutTextXY(int x, int y, std::string_view cp866) {
  Enter();
  Graphics& g = G();
  const int colour = g.state.colour;
  if (g.state.text.font == kDefaultFont) {
    if (g.state.bitmap_font) DrawBitmapText(g.screen, *g.state.bitmap_font, x, y, cp866, colour);
    return;
  }
  if (g.state.stroke_font) {
    ForEachStrokeSegment(*g.state.stroke_font, x, y, cp866, [&](int ax, int ay, int bx, int by) {
      RasterLine(ax, ay, bx, by, colour);
    });
  }
}

}  // namespace gfx
