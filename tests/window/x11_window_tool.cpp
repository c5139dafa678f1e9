// What a window manager and a screen grabber do to our window, for the
// real-window tests:
//   x11_window_tool find NAME             prints the id of the window titled NAME
//   x11_window_tool wait-window NAME      the same, waiting (at most 60 s) for
//                                         such a window to appear
//   x11_window_tool settle ID             pings the program and waits (for at
//                                         most 60 s) until it says it waits for
//                                         input with that ping, that is with
//                                         every pointer event sent before taken
//                                         and reacted to on the screen; prints
//                                         its state: waiting ACTIONS PING
//   x11_window_tool end-busy ID ACTIONS close | ID ACTIONS signal PID SIGNO
//                                         once the program has taken ACTIONS
//                                         actions, closes the window or sends
//                                         the signal, and follows the program
//                                         to its end: prints "mid-reaction"
//                                         when it was busy with its last action
//                                         from before the end was sent until
//                                         it ended, else "idle"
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
#include <poll.h>
#include <signal.h>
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
#include "pc/png_file.h"
#include "tests/support/png_reader.h"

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

void SendClientMessage(Display* d, Window w, Atom type, long value) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = value;
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
}

int Close(Display* d, Window w) {
  SendClientMessage(d, w, XInternAtom(d, "WM_PROTOCOLS", False),
                    static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False)));
  XSync(d, False);
  return 0;
}

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

constexpr double kPatienceMs = 60000;

// The next event, waiting for it until deadline (NowMs); false when none came.
bool NextEvent(Display* d, XEvent& e, double deadline) {
  while (!XPending(d)) {
    const double left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left) + 1);
  }
  XNextEvent(d, &e);
  return true;
}

// wait-window: the windows under the root are watched for their creation
// and their titles, so the window is found the moment it has its name.
Window WaitForWindow(Display* d, const char* name) {
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  const auto watch = [d](Window w) { XSelectInput(d, w, PropertyChangeMask); };
  Window r, parent, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, root, &r, &parent, &children, &n)) {
    for (unsigned i = 0; i < n; ++i) watch(children[i]);
    if (children) XFree(children);
  }
  const double deadline = NowMs() + kPatienceMs;
  for (;;) {
    if (const Window w = FindByName(d, root, name)) return w;
    XEvent e;
    do {
      if (!NextEvent(d, e, deadline)) return 0;
      if (e.type == CreateNotify) watch(e.xcreatewindow.window);
    } while (XPending(d));
  }
}

// The program's state, as its window publishes it.
struct ProgramState {
  bool known = false, waiting = false;
  unsigned long long actions = 0;
  long ping = 0;
  std::string text;
};

ProgramState ReadState(Display* d, Window w) {
  ProgramState s;
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_EQUIPOT_STATE", False), 0, 64, False, XA_STRING,
                         &type, &format, &n, &after, &data) != Success ||
      !data) {
    return s;
  }
  s.text.assign(reinterpret_cast<const char*>(data), n);
  XFree(data);
  char word[16] = {};
  s.known = std::sscanf(s.text.c_str(), "%15s %llu %ld", word, &s.actions, &s.ping) == 3;
  s.waiting = s.known && std::strcmp(word, "waiting") == 0;
  return s;
}

// Waits for the next change of the program's state; false when the window
// went away or nothing changed in time.
bool NextState(Display* d, Window w, double deadline, bool& gone) {
  const Atom state = XInternAtom(d, "_EQUIPOT_STATE", False);
  XEvent e;
  while (NextEvent(d, e, deadline)) {
    if (e.type == DestroyNotify && e.xdestroywindow.window == w) {
      gone = true;
      return false;
    }
    if (e.type == PropertyNotify && e.xproperty.atom == state) return true;
  }
  return false;
}

// Watches the window's state and its end; false when it is gone already.
bool Watch(Display* d, Window w) {
  XSelectInput(d, w, PropertyChangeMask | StructureNotifyMask);
  XWindowAttributes a;
  return XGetWindowAttributes(d, w, &a) != 0;
}

int Settle(Display* d, Window w) {
  if (!Watch(d, w)) {
    std::fprintf(stderr, "no window %lu\n", w);
    return 1;
  }
  const long ping = ReadState(d, w).ping + 1;
  SendClientMessage(d, w, XInternAtom(d, "_EQUIPOT_PING", False), ping);
  XFlush(d);
  const double deadline = NowMs() + kPatienceMs;
  bool gone = false;
  for (;;) {
    const ProgramState s = ReadState(d, w);
    if (s.waiting && s.ping >= ping) {
      std::printf("%s\n", s.text.c_str());
      return 0;
    }
    if (!NextState(d, w, deadline, gone)) {
      std::fprintf(stderr,
                   gone ? "the window went away before it settled\n"
                        : "not waiting for input after 60 s: '%s'\n",
                   s.text.c_str());
      return 1;
    }
  }
}

// end-busy: kill_pid 0 closes the window.
int EndBusy(Display* d, Window w, unsigned long long actions, pid_t kill_pid, int signo) {
  if (!Watch(d, w)) {
    std::fprintf(stderr, "no window %lu\n", w);
    return 1;
  }
  const double deadline = NowMs() + kPatienceMs;
  bool gone = false;
  ProgramState s = ReadState(d, w);
  while (s.actions < actions) {
    if (!NextState(d, w, deadline, gone)) {
      std::fprintf(stderr, "never took %llu actions: '%s'\n", actions, s.text.c_str());
      return 1;
    }
    s = ReadState(d, w);
  }
  if (kill_pid == 0) {
    Close(d, w);
  } else {
    kill(kill_pid, signo);
  }
  // Any change after the state read last: the program went on to wait or
  // to another action before it took the end.
  bool changed = s.waiting;
  while (!gone) {
    if (NextState(d, w, NowMs() + kPatienceMs, gone)) {
      changed = true;
    } else if (!gone) {
      std::fprintf(stderr, "the program did not end: '%s'\n", ReadState(d, w).text.c_str());
      return 1;
    }
  }
  std::printf("%s\n", changed ? "idle" : "mid-reaction");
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
  return fb && pc::WritePng(out, *fb) ? 0 : 1;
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

// Where the picture should be in a window of this size, centred: 4k x 3k
// for the largest k that fits, or the largest whole scale where that fills
// at least 90 % of the side that limits it.
struct Placement {
  int x, y, w, h;
};
Placement Place(int width, int height) {
  const int k = std::max(1, std::min(width / 4, height / 3));
  const bool width_limits = width * 3 <= height * 4;
  const int scale = k / 160;
  int w = 4 * k, h = 3 * k;
  if (scale >= 1 && (width_limits ? gfx::kScreenWidth * scale * 10 >= width * 9
                                  : gfx::kScreenHeight * scale * 10 >= height * 9)) {
    w = gfx::kScreenWidth * scale;
    h = gfx::kScreenHeight * scale;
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
  const auto expected = test_support::ReadPng(expected_png);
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
  const auto expected = test_support::ReadPng(expected_png);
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
    std::fprintf(
        stderr,
        "usage: %s find NAME | wait-window NAME | settle ID"
        " | end-busy ID ACTIONS (close | signal PID SIGNO) | close ID | shot ID SCALE OUT.png"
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
  // A window may go away while it is looked at.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const auto window = [&](int i) { return static_cast<Window>(std::strtoul(argv[i], nullptr, 0)); };
  if (cmd == "find" || cmd == "wait-window") {
    const Window w =
        cmd == "find" ? FindByName(d, DefaultRootWindow(d), argv[2]) : WaitForWindow(d, argv[2]);
    if (w) std::printf("%lu\n", static_cast<unsigned long>(w));
    rc = w ? 0 : 1;
  } else if (cmd == "settle") {
    rc = Settle(d, window(2));
  } else if (cmd == "end-busy" && argc == 5 && std::strcmp(argv[4], "close") == 0) {
    rc = EndBusy(d, window(2), std::strtoull(argv[3], nullptr, 10), 0, 0);
  } else if (cmd == "end-busy" && argc == 7 && std::strcmp(argv[4], "signal") == 0) {
    rc = EndBusy(d, window(2), std::strtoull(argv[3], nullptr, 10),
                 static_cast<pid_t>(std::atoi(argv[5])), std::atoi(argv[6]));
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
