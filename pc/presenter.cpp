/*
 * Tells a host which parts of the picture to draw again. Changes compares the current screen and
 * pointer with the copy that Shown stored last, and Rects turns the answer into rectangles for a
 * host that draws the arrow into its picture. A host calls Shown after drawing, or later changes
 * are measured against an older picture.
 */
#include "pc/presenter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "pc/pointer_arrow.h"

namespace pc {

namespace {

constexpr int kArrowWidth = [] {
  size_t widest = 0;
  for (const std::string_view row : kArrow) widest = std::max(widest, row.size());
  return static_cast<int>(widest);
}();

// Whether two rows of the screen are the same, eight pixels at a time: the
// page's C library compares a byte at a time, and a whole screen's rows in
// the browser's first, unoptimised code took about half a millisecond.
bool SameRow(const uint8_t* a, const uint8_t* b) {
  static_assert(gfx::kScreenWidth % 8 == 0);
  for (int x = 0; x < gfx::kScreenWidth; x += 8) {
    uint64_t u = 0, v = 0;
    std::memcpy(&u, a + x, 8);
    std::memcpy(&v, b + x, 8);
    if (u != v) return false;
  }
  return true;
}

}  // namespace

// Not clipped to the screen. The widest arrow row is 11 and there are 16 rows, so (10, 20) gives
// {10, 20, 21, 36}.
ScreenRect ArrowBox(int x, int y) {
  return {x, y, x + kArrowWidth, y + static_cast<int>(kArrow.size())};
}

ScreenRect ChangedRect(std::span<const uint8_t> now, std::span<const uint8_t> was) {
  // Starts inside out, so the first differing row sets all four edges. The far edges are
  // exclusive: differences at (10, 3) and (25, 7) give {10, 3, 26, 8}.
  ScreenRect r{gfx::kScreenWidth, gfx::kScreenHeight, 0, 0};
  for (int y = 0; y < gfx::kScreenHeight; ++y) {
    const size_t row = static_cast<size_t>(y) * gfx::kScreenWidth;
    const uint8_t* a = now.data() + row;
    const uint8_t* b = was.data() + row;
    if (SameRow(a, b)) continue;
    // SameRow found a difference, so both scans stop within the row.
    int first = 0, last = gfx::kScreenWidth - 1;
    while (a[first] == b[first]) ++first;
    while (a[last] == b[last]) --last;
    r = {std::min(r.x0, first), std::min(r.y0, y), std::max(r.x1, last + 1), y + 1};
  }
  return r.empty() ? ScreenRect{} : r;
}

std::vector<ScreenRect> ShowChange::Rects() const {
  if (whole) return {screen};
  std::vector<ScreenRect> rects;
  if (!screen.empty()) rects.push_back(screen);
  const bool arrow_changed =
      was.visible != now.visible || (now.visible && (now.x != was.x || now.y != was.y));
  if (arrow_changed) {
    if (was.visible) rects.push_back(ArrowBox(was.x, was.y));
    if (now.visible) rects.push_back(ArrowBox(now.x, now.y));
  }
  return rects;
}

ShowChange Presenter::Changes(const gfx::Framebuffer& screen, const PointerView& pointer) const {
  ShowChange c;
  c.was = pointer_;
  c.now = pointer;
  c.pointer = !valid_ || !(pointer == pointer_);
  // Before the first Shown there is no stored screen, so this must return before ChangedRect reads
  // one.
  if (!valid_) {
    c.whole = true;
    c.screen = {0, 0, gfx::kScreenWidth, gfx::kScreenHeight};
    return c;
  }
  c.screen = ChangedRect(screen.pixels, shown_);
  return c;
}

void Presenter::Shown(const gfx::Framebuffer& screen, const PointerView& pointer) {
  shown_.assign(screen.pixels.begin(), screen.pixels.end());
  pointer_ = pointer;
  valid_ = true;
}

}  // namespace pc
