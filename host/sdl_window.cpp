#include "host/sdl_window.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/process.h"

namespace host {

namespace {

constexpr int kFrameMs = 16;     // present at most this often
constexpr int kIdleWaitMs = 10;  // how long a poll waits for an event when nothing happened

// The pointer arrow: 'X' black outline, '.' white, hot spot top-left.
constexpr std::array<std::string_view, 16> kArrow{
    "X",        "XX",       "X.X",       "X..X",       "X...X",       "X....X",
    "X.....X",  "X......X", "X.......X", "X........X", "X.....XXXXX", "X..X..X",
    "X.X X..X", "XX  X..X", "X    X..X", "      XX",
};

uint32_t Argb(const gfx::Rgb& c) {
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

}  // namespace

void SdlMouse::BeforeFunction(int function) {
  // Functions 5 and 6 are what the program's loops poll; position reads and
  // the rest only take what is pending.
  const bool button_poll = function == 5 || function == 6;
  window_.Pump(button_poll ? kIdleWaitMs : 0);
  if (button_poll) window_.PressSeen();
}

void SdlMouse::OnPositionSet() { window_.WarpPointer(state_.x, state_.y); }

SdlWindow::SdlWindow(WindowSettings settings) : settings_(settings), mouse_(*this) {}

SdlWindow::~SdlWindow() {
  Close();
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Open() {
  if (window_) return true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!video_started_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    video_started_ = true;
  }
  // Without a display SDL may settle for a driver that shows nothing: that
  // is no window for a user.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy" ||
      std::string_view(driver) == "evdev") {
    return false;
  }
  int scale = settings_.scale;
  if (scale <= 0) {
    SDL_Rect usable{0, 0, gfx::kScreenWidth, gfx::kScreenHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 640, 480};
    scale = std::max(1, std::min(usable.w / gfx::kScreenWidth, usable.h / gfx::kScreenHeight));
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("equipot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             gfx::kScreenWidth * scale, gfx::kScreenHeight * scale, flags);
  if (!window_) return false;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    Close();
    return false;
  }
  SDL_RenderSetLogicalSize(renderer_, gfx::kScreenWidth, gfx::kScreenHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               gfx::kScreenWidth, gfx::kScreenHeight);
  if (!texture_) {
    Close();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  rgb_.assign(static_cast<size_t>(gfx::kScreenWidth) * gfx::kScreenHeight, 0);
  shown_pixels_.clear();
  PresentIfDue(true);
  return true;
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
  if (!window_) return;
  if (SDL_GetTicks() - last_present_ms_ < kFrameMs) return;
  Pump(0);
}

void SdlWindow::Pump(int wait_ms) {
  if (!window_) return;
  SDL_Event e;
  if (press_unseen_) {
    // Only a request to quit may pass the unseen press.
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) == 1) ExitProcess(0);
    PresentIfDue(false);
    return;
  }
  bool any = false;
  while (!press_unseen_ && SDL_PollEvent(&e)) {
    HandleEvent(e);
    any = true;
  }
  if (!any && wait_ms > 0) {
    PresentIfDue(false);
    if (SDL_WaitEventTimeout(&e, wait_ms)) {
      HandleEvent(e);
      while (!press_unseen_ && SDL_PollEvent(&e)) HandleEvent(e);
    }
  }
  PresentIfDue(false);
}

void SdlWindow::HandleEvent(const SDL_Event& e) {
  auto button = [](Uint8 b, Button& out) {
    switch (b) {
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
  };
  switch (e.type) {
    case SDL_QUIT:
      ExitProcess(0);
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) ExitProcess(0);
      if (e.window.event == SDL_WINDOWEVENT_ENTER) pointer_in_window_ = true;
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointer_in_window_ = false;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        shown_pixels_.clear();  // repaint at the next frame
      }
      return;
    case SDL_MOUSEMOTION:
      mouse_.MoveTo(e.motion.x, e.motion.y);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      Button b;
      if (!button(e.button.button, b)) return;
      mouse_.MoveTo(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        mouse_.Press(b);
        press_unseen_ = true;
      } else {
        mouse_.Release(b);
      }
      return;
    }
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0) ToggleFullscreen();
      return;
    default:
      return;
  }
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
  const gfx::Framebuffer& screen = gfx::Screen();
  const DriverState& m = mouse_.state();
  const bool pointer = mouse_.PointerVisible() && pointer_in_window_;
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

  for (size_t i = 0; i < rgb_.size(); ++i) rgb_[i] = Argb(gfx::kVgaPalette[screen.pixels[i] & 15]);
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
