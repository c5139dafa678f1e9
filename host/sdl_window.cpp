#include "host/sdl_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "os/process.h"
#include "pc/live_pointer.h"
#include "pc/pointer_arrow.h"

namespace host {

namespace {

constexpr int kDefaultRefreshHz = 60;
// How long F12's or F1's outcome stays in the title.
constexpr uint32_t kNoteMs = 4000;
uint32_t Argb(const gfx::Rgb& c) {
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// The mouse's event types, which only a button poll takes from the queue.
constexpr Uint32 kMouseFirst = SDL_MOUSEMOTION;
constexpr Uint32 kMouseLast = SDL_JOYAXISMOTION - 1;

bool ToButton(Uint8 sdl_button, pc::Button& out) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      out = pc::Button::kLeft;
      return true;
    case SDL_BUTTON_RIGHT:
      out = pc::Button::kRight;
      return true;
    case SDL_BUTTON_MIDDLE:
      out = pc::Button::kMiddle;
      return true;
    default:
      return false;
  }
}

// The window's icon: the workbench's glyph of a positive charge.
void SetGlyphIcon(SDL_Window* window, const app::GlyphPicture& glyph,
                  const std::array<gfx::Rgb, 16>& palette) {
  constexpr int kZoom = 3;
  if (glyph.width == 0) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, glyph.width * kZoom, glyph.height * kZoom,
                                                     32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  for (int y = 0; y < icon->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
    for (int x = 0; x < icon->w; ++x) {
      const uint8_t colour = glyph.At(x / kZoom, y / kZoom);
      row[x] = colour == gfx::kBlack ? 0u : Argb(palette[colour & 15]);
    }
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// Xlib ends the process from its I/O error path unless told otherwise. The
// error handler stays quiet (the run says what happened itself); the exit
// handler, which Xlib calls after it, marks the window and returns, after
// which Xlib treats the connection as closed and its calls return at once.
// The run then ends in order at its next Service, outside any Xlib or SDL
// call, with no jump through their frames.
extern "C" int QuietIoError(::Display*) { return 0; }
// A protocol error (a request about a window already gone, while SDL takes
// the window down) is no reason to end the program; Xlib's default handler
// would exit with code 1.
extern "C" int IgnoreProtocolError(::Display*, XErrorEvent*) { return 0; }
extern "C" void DisplayLost(::Display*, void* window) {
  static_cast<SdlWindow*>(window)->MarkDisplayLost();
}

extern "C" int SDLCALL FilterEvent(void* window, SDL_Event* e) {
  return static_cast<SdlWindow*>(window)->KeepEvent(*e) ? 1 : 0;
}

}  // namespace

void SdlWindow::TakePointerEvents(std::deque<pc::PointerEvent>& queue) {
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, kMouseFirst, kMouseLast) == 1) {
    pc::PointerEvent event;
    pc::Button b;
    if (e.type == SDL_MOUSEMOTION) {
      event = {pc::PointerEvent::Kind::kMove, 0, 0, pc::Button::kLeft};
      ToScreen(e.motion.x, e.motion.y, event.x, event.y);
    } else if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
               ToButton(e.button.button, b)) {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      event = {down ? pc::PointerEvent::Kind::kDown : pc::PointerEvent::Kind::kUp, 0, 0, b};
      ToScreen(e.button.x, e.button.y, event.x, event.y);
    } else {
      continue;  // wheel etc.
    }
    queue.push_back(event);
  }
}

bool SdlWindow::HasQueuedEvents() const {
  return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, kMouseFirst, kMouseLast) > 0;
}

double SdlWindow::NowMs() const { return static_cast<double>(SDL_GetTicks64()); }

void SdlWindow::LessonDone() { SetTitle(std::string(kLessonEndedTitle)); }

SdlWindow::SdlWindow(const WindowRequest& request) : request_(request) {}

SdlWindow::~SdlWindow() {
  // A lost display takes no more calls: the process is ending anyway.
  if (display_lost_) return;
  Close();
  // SDL's video is not shut down: the process ends right after, and the
  // shutdown puts Xlib's default error handler back before it closes SDL's
  // second connection, where an error about the window just destroyed
  // would then end the process with code 1.
}

bool SdlWindow::Open() {
  if (window_) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours end the run in order
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The workbench takes no typed text, so the input method needs no compose
  // table; reading the locale's (thousands of lines) was most of the time
  // the window took to come up.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  if (!video_started_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Failed(SDL_GetError());
    video_started_ = true;
  }
  // Without a display SDL may settle for a driver that shows nothing: that
  // is no window for a user.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy" ||
      std::string_view(driver) == "evdev") {
    return Failed(std::string("SDL found only the video driver \"") + (driver ? driver : "") +
                  "\", which shows nothing");
  }
  // On X11 the window's own surface goes to the server as it is: no GL
  // driver, no texture, only the rectangles that changed. (Elsewhere SDL
  // has no such surface and puts a texture behind it.)
  if (std::string_view(driver) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Rect usable{0, 0, gfx::kScreenWidth, gfx::kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 640, 480};
  // By default the picture's fit to the screen; a whole scale when asked,
  // lowered to the largest that fits.
  const pc::ScreenFit fit = pc::FitDevicePixels(usable.w, usable.h);
  int width = fit.picture.w, height = fit.picture.h;
  if (request_.scale > 0) {
    const int fits =
        std::max(1, std::min(usable.w / gfx::kScreenWidth, usable.h / gfx::kScreenHeight));
    int scale = request_.scale;
    if (scale > fits) {
      std::fprintf(stderr, "equipot: --scale %d does not fit the screen (%dx%d); using %d\n", scale,
                   usable.w, usable.h, fits);
      scale = fits;
    }
    width = gfx::kScreenWidth * scale;
    height = gfx::kScreenHeight * scale;
  }
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    frame_ms_ = static_cast<uint32_t>(1000 / mode.refresh_rate);
  } else {
    frame_ms_ = 1000 / kDefaultRefreshHz;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (request_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, flags);
  if (!window_) return Failed(SDL_GetError());
  SDL_SetWindowMinimumSize(window_, gfx::kScreenWidth, gfx::kScreenHeight);
  SetGlyphIcon(window_, request_.icon, request_.palette);
  WatchDisplay();
  if (!SDL_GetWindowSurface(window_)) {
    const std::string why = SDL_GetError();
    Close();
    return Failed(why);
  }
  SDL_ShowCursor(SDL_DISABLE);
  presenter_.Invalidate();  // the first frame comes with the first Service
  return true;
}

bool SdlWindow::Failed(const std::string& why) {
  open_error_ = why;
  return false;
}

void SdlWindow::WatchDisplay() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  x_display_ = info.info.x11.display;
  x_window_ = info.info.x11.window;
  XSetIOErrorHandler(QuietIoError);
  XSetErrorHandler(IgnoreProtocolError);
  XSetIOErrorExitHandler(info.info.x11.display, DisplayLost, this);
  auto* display = static_cast<::Display*>(x_display_);
  state_atom_ = XInternAtom(display, "_EQUIPOT_STATE", False);
  ping_atom_ = XInternAtom(display, "_EQUIPOT_PING", False);
  // The ping comes as a client message, which SDL hands on only as a
  // window-system event; all others of those are dropped as they come.
  SDL_SetEventFilter(FilterEvent, this);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool SdlWindow::KeepEvent(const SDL_Event& e) {
  if (e.type != SDL_SYSWMEVENT) return true;
  const SDL_SysWMmsg* msg = e.syswm.msg;
  if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = msg->msg.x11.event;
  if (x.type != ClientMessage || x.xclient.message_type != ping_atom_) return false;
  // Every event before it is queued by now. Kept, so that it ends a wait.
  ping_ = x.xclient.data.l[0];
  return true;
}

void SdlWindow::PublishState(bool waiting) {
  if (!x_display_ || display_lost_) return;
  const std::string state = std::string(waiting ? "waiting " : "busy ") + std::to_string(actions_) +
                            " " + std::to_string(ping_);
  if (state == published_) return;
  published_ = state;
  auto* display = static_cast<::Display*>(x_display_);
  XChangeProperty(display, x_window_, state_atom_, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(state.data()),
                  static_cast<int>(state.size()));
  XFlush(display);
}

void SdlWindow::TookAction() {
  ++actions_;
  PublishState(false);
}

std::optional<os::Ending> SdlWindow::EndAsked() {
  if (!end_asked_) return std::nullopt;
  PresentIfDue(true);  // the last frame shown
  return os::Ending::kWindowClosed;
}

void SdlWindow::Close() {
  if (window_ && !display_lost_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  x_display_ = nullptr;
}

void SdlWindow::EndIfDisplayLost() {
  if (!display_lost_) return;
  std::fprintf(stderr, "equipot: the connection to the display was lost\n");
  os::ExitProcess(os::Ending::kDisplayLost);
}

void SdlWindow::Refresh(const gfx::Framebuffer&) {
  // Called from the middle of drawing: keep the window alive and showing
  // progress, without waiting.
  if (!window_ || SDL_GetTicks() - last_present_ms_ < frame_ms_) return;
  Service();
}

void SdlWindow::Service() {
  // A shown lesson ends at once; the real mouse's run at its next button poll.
  if (request_.shown_lesson) {
    request_.exit_if_signalled();
    if (end_asked_) os::ExitProcess(os::Ending::kWindowClosed);
  }
  EndIfDisplayLost();
  if (!window_) return;
  SDL_PumpEvents();
  EndIfDisplayLost();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, kMouseFirst - 1) == 1 ||
         SDL_PeepEvents(&e, 1, SDL_GETEVENT, kMouseLast + 1, SDL_LASTEVENT) == 1) {
    HandleOtherEvent(e);
  }
  if (request_.shown_lesson) SDL_FlushEvents(kMouseFirst, kMouseLast);
  if (help_openers_ > 0) {
    if (const auto ended = request_.help_ended()) {
      --help_openers_;
      if (!ended->empty()) HelpNotOpened(*ended);
    }
  }
  if (!note_.empty() && SDL_TICKS_PASSED(SDL_GetTicks(), note_until_ms_)) {
    note_.clear();
    ShowTitle();
  }
  PresentIfDue();
  EndIfDisplayLost();
}

void SdlWindow::Wait(int ms, bool for_input) {
  if (!window_) return;
  const uint32_t until = SDL_GetTicks() + static_cast<uint32_t>(std::max(ms, 0));
  for (;;) {
    // A frame held back for the refresh, or the title's note, ends the
    // wait early; any event ends it at once (for input: a pointer event).
    const bool frame_waiting = !PresentIfDue();
    EndIfDisplayLost();
    if (for_input) {
      // An ending asked is taken by the poll that waits.
      if (end_asked_ || HasQueuedEvents()) return;
      if (!frame_waiting) PublishState(true);
    }
    const uint32_t now = SDL_GetTicks();
    if (SDL_TICKS_PASSED(now, until)) return;
    uint32_t wake = until;
    if (frame_waiting) wake = std::min(wake, last_present_ms_ + frame_ms_);
    if (!note_.empty()) wake = std::min(wake, note_until_ms_);
    const int wait = static_cast<int>(std::max<int64_t>(int64_t{wake} - now, 1));
    // With no event structure the event stays queued for whoever takes it.
    if (SDL_WaitEventTimeout(nullptr, wait)) {
      Service();
      if (!for_input) return;
      continue;
    }
    Service();
  }
}

void SdlWindow::HandleOtherEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      end_asked_ = true;
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          end_asked_ = true;
          break;
        case SDL_WINDOWEVENT_ENTER:
          pointer_in_window_ = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          pointer_in_window_ = false;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          presenter_.Invalidate();
          break;  // repaint
        default:
          break;
      }
      return;
    case SDL_KEYDOWN:
      if (e.key.repeat) return;
      if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
      if (e.key.keysym.sym == SDLK_F12) SavePicture();
      if (e.key.keysym.sym == SDLK_F1) OpenHelp();
      return;
    default:
      return;
  }
}

void SdlWindow::SavePicture() {
  const PictureOutcome outcome = request_.save_picture();
  if (outcome.saved) {
    std::printf("equipot: screen saved to %s\n", outcome.text.c_str());
    std::fflush(stdout);
    Note("saved " + outcome.text);
  } else {
    std::fprintf(stderr, "equipot: %s\n", outcome.text.c_str());
    Note("not saved: " + outcome.text);
  }
}

void SdlWindow::OpenHelp() {
  const HelpPage& help = request_.help;
  const std::string why = help.path.empty() ? help.error : request_.open_help(help.path);
  if (!why.empty()) return HelpNotOpened(why);
  ++help_openers_;
  Note("opening the help in the browser: " + help.path);
}

void SdlWindow::HelpNotOpened(const std::string& why) {
  std::fprintf(stderr, "equipot: help not opened: %s\n", why.c_str());
  Note("help not opened: " + why);
}

void SdlWindow::Note(const std::string& note) {
  note_ = note;
  note_until_ms_ = SDL_GetTicks() + kNoteMs;
  ShowTitle();
}

void SdlWindow::SetTitle(const std::string& title) {
  title_ = title;
  ShowTitle();
}

void SdlWindow::ShowTitle() {
  if (!window_) return;
  const std::string shown = note_.empty() ? title_ : title_ + ": " + note_;
  SDL_SetWindowTitle(window_, shown.c_str());
}

void SdlWindow::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  presenter_.Invalidate();
}

void SdlWindow::ToScreen(int wx, int wy, int& x, int& y) const {
  const pc::ScreenPoint p = pc::ScreenPointAt(shown_fit_, wx, wy);
  x = p.x;
  y = p.y;
}

void SdlWindow::WarpPointer(int x, int y) {
  if (!window_) return;
  const pc::DevicePoint p = pc::DevicePointOf(shown_fit_, x, y);
  SDL_WarpMouseInWindow(window_, p.x, p.y);
}

pc::ScreenFit SdlWindow::CurrentFit() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  int w = surface ? surface->w : 0, h = surface ? surface->h : 0;
  // The drawable as the window system has it: SDL's idea of the size can be
  // ahead of it (full screen asked of a display without a window manager).
  if (x_display_) {
    XWindowAttributes a;
    if (XGetWindowAttributes(static_cast<::Display*>(x_display_), x_window_, &a)) {
      w = std::min(w, a.width);
      h = std::min(h, a.height);
    }
  }
  return pc::FitDevicePixels(w, h);
}

bool SdlWindow::PresentIfDue(bool force) {
  if (!window_ || display_lost_ || !shown_driver_) return true;
  const gfx::Framebuffer& screen = *request_.screen;
  const pc::DriverState& m = shown_driver_->state();
  const pc::PointerView pointer{
      m.x, m.y, shown_driver_->PointerVisible() && (pointer_in_window_ || request_.shown_lesson),
      request_.shown_lesson};
  pc::ShowChange change = presenter_.Changes(screen, pointer);
  std::vector<ScreenRect> changed = change.Rects();
  if (!change.whole && changed.empty()) return true;
  const uint32_t now = SDL_GetTicks();
  if (!change.whole && !force && now - last_present_ms_ < frame_ms_) return false;

  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return true;
  const pc::ScreenFit fit = CurrentFit();
  std::vector<SDL_Rect> updated;
  if (change.whole || !(fit == shown_fit_)) {
    // The whole drawable: the letterbox black, then the whole picture.
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const pc::DeviceRect& p = fit.picture;
    const int right = p.x + p.w, bottom = p.y + p.h;
    const int width = fit.room_width, height = fit.room_height;
    const std::array<SDL_Rect, 4> bands{{{0, 0, width, p.y},
                                         {0, bottom, width, height - bottom},
                                         {0, p.y, p.x, p.h},
                                         {right, p.y, width - right, p.h}}};
    for (const SDL_Rect& band : bands) {
      if (band.w <= 0 || band.h <= 0) continue;
      SDL_FillRect(surface, &band, black);
      updated.push_back(band);
    }
    changed.assign(1, ScreenRect{0, 0, gfx::kScreenWidth, gfx::kScreenHeight});
  }
  shown_fit_ = fit;
  for (const ScreenRect& r : changed) DrawRect(surface, fit, pointer, r, updated);
  presenter_.Shown(screen, pointer);
  last_present_ms_ = now;
  if (!updated.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, updated.data(), static_cast<int>(updated.size()));
  }
  return true;
}

// Draws screen rectangle r (with the arrow over it, where it is shown) into
// the window's pixels that show it, and notes them for the update.
void SdlWindow::DrawRect(SDL_Surface* surface, const pc::ScreenFit& fit,
                         const pc::PointerView& pointer, const ScreenRect& r,
                         std::vector<SDL_Rect>& updated) {
  std::array<uint32_t, 16> colour;
  for (size_t i = 0; i < colour.size(); ++i) {
    const gfx::Rgb& c = request_.palette[i];
    colour[i] = SDL_MapRGB(surface->format, c.r, c.g, c.b);
  }
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
  const pc::IndexedRows screen_rows{*request_.screen, colour};
  // One screen row in the window's format, the arrow over it.
  const auto rows = [&](int sy, int x0, int x1, pc::RowPixels& out) {
    screen_rows(sy, x0, x1, out);
    const int arrow_row = sy - pointer.y;
    if (!pointer.visible || arrow_row < 0 || arrow_row >= static_cast<int>(pc::kArrow.size())) {
      return;
    }
    const std::string_view shape = pc::kArrow[static_cast<size_t>(arrow_row)];
    for (size_t col = 0; col < shape.size(); ++col) {
      const int x = pointer.x + static_cast<int>(col);
      if (x < x0 || x >= x1 || shape[col] == ' ') continue;
      out[static_cast<size_t>(x)] = shape[col] == 'X' ? black : white;
    }
  };
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  const pc::DeviceRect drawn = pc::DrawScaled(
      fit, r, rows,
      {static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->format->BytesPerPixel});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!drawn.empty()) updated.push_back({drawn.x, drawn.y, drawn.w, drawn.h});
}

}  // namespace host
