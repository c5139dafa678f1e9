// What a window manager and a screen grabber do to our window, for the
// real-window tests:
//   x11_window_tool find NAME             prints the id of the window titled NAME
//   x11_window_tool close ID              asks it to close (WM_DELETE_WINDOW)
//   x11_window_tool shot ID SCALE OUT.png grabs it, scales back by SCALE and
//                                         writes the screen as an indexed PNG
//   x11_window_tool placement ID           prints the window's size and where
//                                         the picture belongs in it: W H X Y PW PH
//   x11_window_tool shows ID EXPECTED.png [X Y]
//                                         exit 0 when the window shows EXPECTED
//                                         placed so, black around it (the
//                                         16x16 pointer box at X, Y not compared)
//   x11_window_tool first-frame SCALE EXPECTED.png X Y -- COMMAND...
//                                         starts COMMAND and prints the
//                                         milliseconds until its window
//                                         "equipot" showed EXPECTED (the
//                                         16x16 pointer box at X, Y not
//                                         compared), and its pid; it is left
//                                         running. 1 when not seen in 10 s
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "gfx/graphics.h"
#include "host/png_file.h"

namespace {

Window FindByName(Display* d, Window w, const char* name) {
  char* title = nullptr;
  if (XFetchName(d, w, &title) && title) {
    const bool match = std::strcmp(title, name) == 0;
    XFree(title);
    if (match) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = FindByName(d, children[i], name);
  if (children) XFree(children);
  return found;
}

int Close(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  return 0;
}

// The window's picture scaled back to the screen; nullopt (and a line on
// stderr when loud) when it is not a picture of VGA colours at that scale.
std::optional<gfx::Framebuffer> Grab(Display* d, Window w, int scale, bool loud) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return std::nullopt;
  if (a.width < gfx::kScreenWidth * scale || a.height < gfx::kScreenHeight * scale) {
    if (loud) std::fprintf(stderr, "window is %dx%d, not %dx scale\n", a.width, a.height, scale);
    return std::nullopt;
  }
  XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                          static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!img) return std::nullopt;
  // The picture is centred in the window (letterboxing).
  const int ox = (a.width - gfx::kScreenWidth * scale) / 2;
  const int oy = (a.height - gfx::kScreenHeight * scale) / 2;
  gfx::Framebuffer fb;
  int status = 0;
  for (int y = 0; y < gfx::kScreenHeight && !status; ++y) {
    for (int x = 0; x < gfx::kScreenWidth; ++x) {
      const int px = ox + x * scale, py = oy + y * scale;
      const unsigned long p =
          img->bits_per_pixel == 32
              ? *reinterpret_cast<const uint32_t*>(img->data + py * img->bytes_per_line + px * 4)
              : XGetPixel(img, px, py);
      const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                b = static_cast<int>(p & 0xFF);
      int idx = -1;
      for (int c = 0; c < 16; ++c) {
        const auto& v = gfx::kVgaPalette[static_cast<size_t>(c)];
        if (v.r == r && v.g == g && v.b == b) idx = c;
      }
      if (idx < 0) {
        if (loud) {
          std::fprintf(stderr, "pixel (%d,%d) is #%02x%02x%02x, no VGA colour\n", x, y, r, g, b);
        }
        status = 1;
        break;
      }
      fb.At(x, y) = static_cast<uint8_t>(idx);
    }
  }
  XDestroyImage(img);
  if (status) return std::nullopt;
  return fb;
}

int Shot(Display* d, Window w, int scale, const char* out) {
  const auto fb = Grab(d, w, scale, true);
  return fb && host::WritePng(out, *fb) ? 0 : 1;
}

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Whether screen row y of the window shows the expected row (pixels in the
// ignored box not compared). One row is cheap to fetch, so the wait below
// can look often.
bool RowShown(Display* d, Window w, int scale, const gfx::Framebuffer& expected, int y,
              bool (*ignored)(int, int, int, int), int ix, int iy) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
  if (a.width < gfx::kScreenWidth * scale || a.height < gfx::kScreenHeight * scale) return false;
  const int ox = (a.width - gfx::kScreenWidth * scale) / 2;
  const int oy = (a.height - gfx::kScreenHeight * scale) / 2;
  XImage* img = XGetImage(d, w, ox, oy + y * scale,
                          static_cast<unsigned>(gfx::kScreenWidth * scale), 1, AllPlanes, ZPixmap);
  if (!img) return false;
  bool same = true;
  for (int x = 0; x < gfx::kScreenWidth && same; ++x) {
    if (ignored(x, y, ix, iy)) continue;
    const unsigned long p = XGetPixel(img, x * scale, 0);
    const gfx::Rgb& c = gfx::kVgaPalette[expected.At(x, y)];
    same = ((p >> 16) & 0xFF) == c.r && ((p >> 8) & 0xFF) == c.g && (p & 0xFF) == c.b;
  }
  XDestroyImage(img);
  return same;
}

bool InBox(int x, int y, int ix, int iy) {
  return x >= ix && x < ix + 16 && y >= iy && y < iy + 16;
}

// Waits (at most 10 s) until window NAME shows the expected picture; returns
// the time it was first seen, or a negative number.
double WaitShown(Display* d, const char* name, int scale, const gfx::Framebuffer& expected, int ix,
                 int iy) {
  const double start = NowMs();
  Window w = 0;
  // A window may go away while it is looked at (SDL can make it anew).
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  while (NowMs() - start < 10000) {
    w = FindByName(d, DefaultRootWindow(d), name);
    // Every 15th row first, then the whole picture to be sure.
    bool rows = w != 0;
    for (int y = 7; rows && y < gfx::kScreenHeight; y += 15) {
      rows = RowShown(d, w, scale, expected, y, InBox, ix, iy);
    }
    const double seen = NowMs();
    if (rows) {
      if (const auto fb = Grab(d, w, scale, false)) {
        bool same = true;
        for (int y = 0; y < gfx::kScreenHeight && same; ++y) {
          for (int x = 0; x < gfx::kScreenWidth && same; ++x) {
            same = InBox(x, y, ix, iy) || fb->At(x, y) == expected.At(x, y);
          }
        }
        if (same) return seen;
      }
    }
    const timespec pause{0, 500000};
    nanosleep(&pause, nullptr);
  }
  return -1;
}

// Where the picture should be in a window of this size: the largest whole
// scale that fits, centred; below the screen's size, scaled down to fit.
struct Placement {
  int x, y, w, h;
};
Placement Place(int width, int height) {
  const int scale = std::min(width / gfx::kScreenWidth, height / gfx::kScreenHeight);
  int w = gfx::kScreenWidth * scale, h = gfx::kScreenHeight * scale;
  if (scale < 1 && width * gfx::kScreenHeight <= height * gfx::kScreenWidth) {
    w = width;
    h = width * gfx::kScreenHeight / gfx::kScreenWidth;
  } else if (scale < 1) {
    h = height;
    w = height * gfx::kScreenWidth / gfx::kScreenHeight;
  }
  return {(width - w) / 2, (height - h) / 2, w, h};
}

int PrintPlacement(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return 1;
  const Placement p = Place(a.width, a.height);
  std::printf("%d %d %d %d %d %d\n", a.width, a.height, p.x, p.y, p.w, p.h);
  return 0;
}

// Whether the whole window shows the expected screen as placed above: the
// picture's every window pixel the colour of its nearest screen pixel (those
// in the 16x16 box at X, Y not compared), and black around it.
int Shows(Display* d, Window w, const char* expected_png, int ix, int iy) {
  const auto expected = host::ReadPng(expected_png);
  XWindowAttributes a;
  if (!expected || !XGetWindowAttributes(d, w, &a)) return 2;
  XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                          static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!img) return 2;
  const Placement p = Place(a.width, a.height);
  int status = 0;
  for (int y = 0; y < a.height && !status; ++y) {
    for (int x = 0; x < a.width; ++x) {
      gfx::Rgb want{0, 0, 0};
      if (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h) {
        const int sx = (x - p.x) * gfx::kScreenWidth / p.w,
                  sy = (y - p.y) * gfx::kScreenHeight / p.h;
        if (InBox(sx, sy, ix, iy)) continue;
        want = gfx::kVgaPalette[expected->At(sx, sy)];
      }
      const unsigned long got = XGetPixel(img, x, y);
      if (((got >> 16) & 0xFF) != want.r || ((got >> 8) & 0xFF) != want.g ||
          (got & 0xFF) != want.b) {
        std::fprintf(stderr, "window %dx%d, picture %dx%d at %d,%d: pixel (%d,%d) is #%06lx\n",
                     a.width, a.height, p.w, p.h, p.x, p.y, x, y, got & 0xFFFFFF);
        status = 1;
        break;
      }
    }
  }
  XDestroyImage(img);
  return status;
}

// first-frame: starts the command and reports how long it took until its
// window showed the expected picture.
int FirstFrame(Display* d, int scale, const char* expected_png, int ix, int iy, char** command) {
  const auto expected = host::ReadPng(expected_png);
  if (!expected) {
    std::fprintf(stderr, "cannot read %s\n", expected_png);
    return 2;
  }
  std::fflush(stdout);
  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    // Not our output: whoever reads the figure must not wait for the program.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(command[0], command);
    _exit(127);
  }
  const char* name = "equipot";
  const double seen = WaitShown(d, name, scale, *expected, ix, iy);
  if (seen < 0) return 1;
  std::printf("%.1f %d\n", seen - start, static_cast<int>(pid));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s find NAME | close ID | shot ID SCALE OUT.png"
                 " | placement ID | shows ID EXPECTED.png [X Y] | first-frame SCALE EXPECTED.png X "
                 "Y -- COMMAND...\n",
                 argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "cannot open display\n");
    return 1;
  }
  const std::string cmd = argv[1];
  int rc = 2;
  if (cmd == "find") {
    const Window w = FindByName(d, DefaultRootWindow(d), argv[2]);
    if (w) std::printf("%lu\n", static_cast<unsigned long>(w));
    rc = w ? 0 : 1;
  } else if (cmd == "close") {
    rc = Close(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
  } else if (cmd == "shot" && argc == 5) {
    rc = Shot(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]),
              argv[4]);
  } else if (cmd == "placement") {
    rc = PrintPlacement(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
  } else if (cmd == "shows" && (argc == 4 || argc == 6)) {
    rc = Shows(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), argv[3],
               argc == 6 ? std::atoi(argv[4]) : -99, argc == 6 ? std::atoi(argv[5]) : -99);
  } else if (cmd == "first-frame" && argc >= 8 && std::strcmp(argv[6], "--") == 0) {
    rc = FirstFrame(d, std::atoi(argv[2]), argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                    argv + 7);
  }
  XCloseDisplay(d);
  return rc;
}
