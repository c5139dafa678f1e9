#pragma once
// What a host has on show and what changed since: the screen's rows and
// columns that differ from what is shown, and the pointer's arrow where it
// was and where it is. Pure bookkeeping: the host draws.

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/graphics.h"
#include "pc/screen_fit.h"

namespace pc {

// The pointer as a host shows it. scripted: a lesson moves it, so it shows
// even while the real pointer is away from the window.
struct PointerView {
  int x = -1, y = -1;
  bool visible = false;
  bool scripted = false;
  bool operator==(const PointerView&) const = default;
};

// The screen pixels the arrow covers with its tip at (x, y).
ScreenRect ArrowBox(int x, int y);

// The smallest rectangle holding every pixel where now and was (whole
// screens) differ; empty when they are the same.
ScreenRect ChangedRect(std::span<const uint8_t> now, std::span<const uint8_t> was);

struct ShowChange {
  bool whole = false;    // nothing valid is shown: all of it goes again
  ScreenRect screen;     // the screen's pixels that changed (all when whole)
  bool pointer = false;  // the pointer's view changed
  PointerView was, now;
  // The rectangles a host that draws the arrow into its picture draws again:
  // the screen's, and the arrow's box where it was and is, when it shows.
  std::vector<ScreenRect> Rects() const;
  bool empty() const { return !whole && screen.empty() && !pointer; }
};

class Presenter {
 public:
  // The host lost what it showed (a new fit, an exposure).
  void Invalidate() { valid_ = false; }
  bool valid() const { return valid_; }
  // What differs between what is shown and the screen and pointer now.
  ShowChange Changes(const gfx::Framebuffer& screen, const PointerView& pointer) const;
  // The screen and the pointer are on show as they are now.
  void Shown(const gfx::Framebuffer& screen, const PointerView& pointer);

 private:
  std::vector<uint8_t> shown_;
  PointerView pointer_;
  bool valid_ = false;
};

}  // namespace pc
