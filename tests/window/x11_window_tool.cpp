// What a window manager and a screen grabber do to our window, for the
// real-window tests:
//   x11_window_tool find NAME             prints the id of the window titled NAME
//   x11_window_tool close ID              asks it to close (WM_DELETE_WINDOW)
//   x11_window_tool shot ID SCALE OUT.png grabs it, scales back by SCALE and
//                                         writes the screen as an indexed PNG
//   x11_window_tool wait NAME SCALE EXPECTED.png [X Y]
//                                         returns once the window titled NAME
//                                         shows EXPECTED (the 16x16 pointer box
//                                         at X, Y not compared); 1 after 10 s
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
  XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return std::nullopt;
  // The picture is centred in the window (letterboxing).
  const int ox = (a.width - gfx::kScreenWidth * scale) / 2;
  const int oy = (a.height - gfx::kScreenHeight * scale) / 2;
  gfx::Framebuffer fb;
  int status = 0;
  for (int y = 0; y < gfx::kScreenHeight && !status; ++y) {
    for (int x = 0; x < gfx::kScreenWidth; ++x) {
      const unsigned long p = XGetPixel(img, ox + x * scale, oy + y * scale);
      const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                b = static_cast<int>(p & 0xFF);
      int idx = -1;
      for (int c = 0; c < 16; ++c) {
        const auto& v = gfx::kVgaPalette[c];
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

int WaitShown(Display* d, const char* name, int scale, const char* expected_png, int ix, int iy) {
  const auto expected = host::ReadPng(expected_png);
  if (!expected) {
    std::fprintf(stderr, "cannot read %s\n", expected_png);
    return 2;
  }
  const auto ignored = [&](int x, int y) {
    return x >= ix && x < ix + 16 && y >= iy && y < iy + 16;
  };
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    const Window w = FindByName(d, DefaultRootWindow(d), name);
    if (const auto fb = w ? Grab(d, w, scale, false) : std::nullopt) {
      bool same = true;
      for (int y = 0; y < gfx::kScreenHeight && same; ++y) {
        for (int x = 0; x < gfx::kScreenWidth && same; ++x) {
          same = ignored(x, y) || fb->At(x, y) == expected->At(x, y);
        }
      }
      if (same) return 0;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec > 10) return 1;
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s find NAME | close ID | shot ID SCALE OUT.png"
                 " | wait NAME SCALE EXPECTED.png [X Y]\n",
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
  } else if (cmd == "wait" && (argc == 5 || argc == 7)) {
    rc = WaitShown(d, argv[2], std::atoi(argv[3]), argv[4], argc == 7 ? std::atoi(argv[5]) : -99,
                   argc == 7 ? std::atoi(argv[6]) : -99);
  }
  XCloseDisplay(d);
  return rc;
}
