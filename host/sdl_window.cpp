#include "host/sdl_window.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "host/live_pointer.h"
#include "host/pointer_arrow.h"
#include "host/session_recorder.h"
#include "os/process.h"

namespace host {

namespace {

constexpr int kFrameMs = 16;  // present at most this often
// How long a poll that finds nothing waits for an event. Any event ends the
// wait at once, so this costs no latency; it only sets how often an idle
// program wakes.
constexpr int kIdleWaitMs = 100;

uint32_t Argb(const gfx::Rgb& c) {
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// The mouse's event types, which only a button poll takes from the queue.
constexpr Uint32 kMouseFirst = SDL_MOUSEMOTION;
constexpr Uint32 kMouseLast = SDL_JOYAXISMOTION - 1;

bool ToButton(Uint8 sdl_button, Button& out) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      out = Button::kLeft;
      return true;
    case SDL_BUTTON_RIGHT:
      out = Button::kRight;
      return true;
    case SDL_BUTTON_MIDDLE:
      out = Button::kMiddle;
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

}  // namespace

void SdlMouse::BeforeFunction(pointer::MouseFunction function) {
  window_.Service();
  if (!IsButtonPoll(function)) return;
  if (!TakeOneAction()) {
    window_.WaitForEvent(kIdleWaitMs);
    TakeOneAction();
  }
}

void SdlMouse::OnPositionSet() { window_.WarpPointer(state_.x, state_.y); }

bool SdlMouse::TakeOneAction() {
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, kMouseFirst, kMouseLast) == 1) {
    PointerEvent event;
    Button b;
    if (e.type == SDL_MOUSEMOTION) {
      event = {PointerEvent::Kind::kMove, e.motion.x, e.motion.y, Button::kLeft};
    } else if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
               ToButton(e.button.button, b)) {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      event = {down ? PointerEvent::Kind::kDown : PointerEvent::Kind::kUp, e.button.x, e.button.y,
               b};
    } else {
      continue;  // wheel etc.
    }
    events_.push_back(event);
  }
  return host::TakeOneAction(events_, *this, recorder_);
}

SdlWindow::SdlWindow(const WindowRequest& request) : request_(request), mouse_(*this) {}

SdlWindow::~SdlWindow() {
  Close();
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Open() {
  if (window_) return true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours end the run in order
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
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
  int scale = request_.scale;
  if (scale <= 0) {
    SDL_Rect usable{0, 0, gfx::kScreenWidth, gfx::kScreenHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 640, 480};
    scale = std::max(1, std::min(usable.w / gfx::kScreenWidth, usable.h / gfx::kScreenHeight));
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  if (request_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("equipot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             gfx::kScreenWidth * scale, gfx::kScreenHeight * scale, flags);
  if (!window_) return Failed(SDL_GetError());
  SetGlyphIcon(window_, request_.icon, request_.palette);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    const std::string why = SDL_GetError();
    Close();
    return Failed(why);
  }
  SDL_RenderSetLogicalSize(renderer_, gfx::kScreenWidth, gfx::kScreenHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               gfx::kScreenWidth, gfx::kScreenHeight);
  if (!texture_) {
    const std::string why = SDL_GetError();
    Close();
    return Failed(why);
  }
  SDL_ShowCursor(SDL_DISABLE);
  rgb_.assign(static_cast<size_t>(gfx::kScreenWidth) * gfx::kScreenHeight, 0);
  shown_pixels_.clear();
  PresentIfDue(true);
  return true;
}

bool SdlWindow::Failed(const std::string& why) {
  open_error_ = why;
  return false;
}

void SdlWindow::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void SdlWindow::Refresh(const gfx::Framebuffer&) {
  // Called from the middle of drawing: keep the window alive and showing
  // progress, without waiting.
  if (!window_ || SDL_GetTicks() - last_present_ms_ < kFrameMs) return;
  Service();
}

void SdlWindow::Service() {
  request_.exit_if_signalled();
  if (!window_) return;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, kMouseFirst - 1) == 1 ||
         SDL_PeepEvents(&e, 1, SDL_GETEVENT, kMouseLast + 1, SDL_LASTEVENT) == 1) {
    HandleOtherEvent(e);
  }
  if (shown_driver_ != &mouse_) SDL_FlushEvents(kMouseFirst, kMouseLast);
  PresentIfDue(false);
}

void SdlWindow::WaitForEvent(int ms) {
  if (!window_) return;
  PresentIfDue(false);
  // With no event structure the event stays queued for whoever takes it.
  if (SDL_WaitEventTimeout(nullptr, ms)) Service();
}

void SdlWindow::HandleOtherEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      os::ExitProcess(os::ExitCode::kOk);
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          os::ExitProcess(os::ExitCode::kOk);
        case SDL_WINDOWEVENT_ENTER:
          pointer_in_window_ = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          pointer_in_window_ = false;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          shown_pixels_.clear();
          break;  // repaint
        default:
          break;
      }
      return;
    case SDL_KEYDOWN:
      if (e.key.repeat) return;
      if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
      if (e.key.keysym.sym == SDLK_F12) SavePicture();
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
  } else {
    std::fprintf(stderr, "equipot: %s\n", outcome.text.c_str());
  }
}

void SdlWindow::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindow::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  shown_pixels_.clear();
}

void SdlWindow::WarpPointer(int x, int y) {
  if (!window_) return;
  int wx = 0, wy = 0;
  SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                            &wx, &wy);
  SDL_WarpMouseInWindow(window_, wx, wy);
}

void SdlWindow::PresentIfDue(bool force) {
  if (!window_) return;
  const uint32_t now = SDL_GetTicks();
  if (!force && now - last_present_ms_ < kFrameMs) return;
  const gfx::Framebuffer& screen = *request_.screen;
  const DriverState& m = shown_driver_->state();
  const bool pointer =
      shown_driver_->PointerVisible() && (pointer_in_window_ || shown_driver_ != &mouse_);
  const bool same =
      !shown_pixels_.empty() &&
      std::memcmp(shown_pixels_.data(), screen.pixels.data(), screen.pixels.size()) == 0 &&
      pointer == shown_pointer_ && (!pointer || (m.x == shown_x_ && m.y == shown_y_));
  if (same && !force) return;
  shown_pixels_.assign(screen.pixels.begin(), screen.pixels.end());
  shown_pointer_ = pointer;
  shown_x_ = m.x;
  shown_y_ = m.y;
  last_present_ms_ = now;

  for (size_t i = 0; i < rgb_.size(); ++i) rgb_[i] = Argb(request_.palette[screen.pixels[i] & 15]);
  // The pointer is drawn over the picture, never into the framebuffer.
  if (pointer) {
    for (int row = 0; row < static_cast<int>(kArrow.size()); ++row) {
      for (int col = 0; col < static_cast<int>(kArrow[row].size()); ++col) {
        const char c = kArrow[row][col];
        const int px = m.x + col, py = m.y + row;
        if (c == ' ' || px < 0 || py < 0 || px >= gfx::kScreenWidth || py >= gfx::kScreenHeight) {
          continue;
        }
        rgb_[static_cast<size_t>(py) * gfx::kScreenWidth + px] =
            c == 'X' ? 0xFF000000u : 0xFFFFFFFFu;
      }
    }
  }
  SDL_UpdateTexture(texture_, nullptr, rgb_.data(), gfx::kScreenWidth * 4);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

}  // namespace host
