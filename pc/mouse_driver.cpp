#include "pc/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace pc {

namespace {

constexpr int kScreenMaxX = 639;
constexpr int kScreenMaxY = 479;
constexpr uint16_t kResetAnswer = 0xFFFF;  // "driver installed"

int16_t ScreenClamped(uint16_t word, int max) {
  return static_cast<int16_t>(std::clamp<int>(static_cast<int16_t>(word), 0, max));
}

// A range given upside down is taken the right way up, as real drivers do;
// positions stay screen pixels, so the range stays on the screen.
void SetRange(uint16_t least, uint16_t greatest, int screen_max, int16_t& lo, int16_t& hi) {
  lo = ScreenClamped(least, screen_max);
  hi = ScreenClamped(greatest, screen_max);
  if (lo > hi) std::swap(lo, hi);
}

// A button goes down or up where the pointer is: counted, and remembered as
// that button's last press or release.
void ButtonChange(DriverState& s, Button b, bool down) {
  const auto i = static_cast<size_t>(b);
  if (i >= s.buttons.size()) return;
  ButtonRecord& r = s.buttons[i];
  r.down = down;
  ++(down ? r.press_count : r.release_count);
  (down ? r.press_x : r.release_x) = s.x;
  (down ? r.press_y : r.release_y) = s.y;
}

}  // namespace

void MouseDriver::Interrupt(pointer::Registers& regs) {
  using pointer::MouseFunction;
  const auto function = static_cast<MouseFunction>(regs.ax);
  BeforeFunction(function);
  switch (function) {
    case MouseFunction::kReset: {
      const int before = state_.visibility;
      Reset();
      regs.ax = kResetAnswer;
      regs.bx = kButtonCount;
      if (state_.visibility != before) OnVisibilityChanged();
      return;
    }
    case MouseFunction::kShowPointer:
      if (state_.visibility < 0) {
        ++state_.visibility;
        OnVisibilityChanged();
      }
      return;
    case MouseFunction::kHidePointer:
      --state_.visibility;
      OnVisibilityChanged();
      return;
    case MouseFunction::kGetPosition:
      regs.bx = ButtonStatus();
      regs.cx = static_cast<uint16_t>(state_.x);
      regs.dx = static_cast<uint16_t>(state_.y);
      return;
    case MouseFunction::kSetPosition:
      MoveTo(static_cast<int16_t>(regs.cx), static_cast<int16_t>(regs.dx));
      OnPositionSet();
      return;
    case MouseFunction::kPressInfo:
    case MouseFunction::kReleaseInfo: {
      const bool press = function == MouseFunction::kPressInfo;
      regs.ax = ButtonStatus();
      if (regs.bx >= kButtonCount) {
        // No such button: nothing counted, and no last position of its own.
        regs.bx = 0;
        regs.cx = static_cast<uint16_t>(state_.x);
        regs.dx = static_cast<uint16_t>(state_.y);
        return;
      }
      ButtonRecord& b = state_.buttons[regs.bx];
      uint16_t& count = press ? b.press_count : b.release_count;
      regs.bx = count;
      regs.cx = static_cast<uint16_t>(press ? b.press_x : b.release_x);
      regs.dx = static_cast<uint16_t>(press ? b.press_y : b.release_y);
      count = 0;  // counted afresh until the next request of this kind
      return;
    }
    case MouseFunction::kHorizontalRange:
      SetRange(regs.cx, regs.dx, kScreenMaxX, state_.min_x, state_.max_x);
      ClampToRange();
      return;
    case MouseFunction::kVerticalRange:
      SetRange(regs.cx, regs.dx, kScreenMaxY, state_.min_y, state_.max_y);
      ClampToRange();
      return;
    default:
      return;  // not a function of this driver: the registers come back as they went
  }
}

void MouseDriver::MoveTo(int x, int y) {
  state_.x = static_cast<int16_t>(std::clamp<int>(x, state_.min_x, state_.max_x));
  state_.y = static_cast<int16_t>(std::clamp<int>(y, state_.min_y, state_.max_y));
}

void MouseDriver::Press(Button b) { ButtonChange(state_, b, true); }

void MouseDriver::Release(Button b) { ButtonChange(state_, b, false); }

uint8_t MouseDriver::ButtonStatus() const {
  uint8_t status = 0;
  for (size_t i = 0; i < state_.buttons.size(); ++i) {
    if (state_.buttons[i].down) status |= static_cast<uint8_t>(1u << i);
  }
  return status;
}

void MouseDriver::Reset() {
  // Buttons held stay held; what was counted and remembered is forgotten.
  DriverState fresh;
  for (size_t i = 0; i < fresh.buttons.size(); ++i) {
    fresh.buttons[i].down = state_.buttons[i].down;
  }
  state_ = fresh;
}

void MouseDriver::ClampToRange() { MoveTo(state_.x, state_.y); }

}  // namespace pc
