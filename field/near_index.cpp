/*
 * Answers the near test from a bitmap in which Add marks the whole square around each point, so
 * AnyNear usually reads a single bit. Pixels off the bitmap fall back to the list of points. Clear
 * must run between builds.
 */
#include "field/near_index.h"

#include <algorithm>
#include <cstdlib>

namespace field {

void DrawnPointIndex::Clear() {
  for (auto& row : near_) row.fill(0);
  // Old entries stay in points_, unread because the pass in AnyNear stops at count_.
  count_ = 0;
}

void DrawnPointIndex::Add(int16_t x, int16_t y) {
  if (count_ < static_cast<int>(points_.size()))
    points_[static_cast<std::size_t>(count_++)] = {x, y};
  // The square of pixels within reach, as far as it lies on the bitmap.
  const int lo_x = std::max(x - kReach - kLeft, 0), hi_x = std::min(x + kReach - kLeft, kWidth - 1);
  const int lo_y = std::max(y - kReach - kTop, 0), hi_y = std::min(y + kReach - kTop, kHeight - 1);
  if (lo_x > hi_x || lo_y > hi_y) return;
  for (int word = lo_x / 64; word <= hi_x / 64; ++word) {
    const int first = std::max(lo_x, word * 64) - word * 64;
    const int last = std::min(hi_x, word * 64 + 63) - word * 64;
    // Sets bits first to last inclusive: x = 50 gives columns 57 to 75, so bits 57..63 of word 0
    // and 0..11 of word 1.
    const uint64_t mask = (~uint64_t{0} >> (63 - last)) & (~uint64_t{0} << first);
    for (int row = lo_y; row <= hi_y; ++row) {
      near_[static_cast<std::size_t>(row)][static_cast<std::size_t>(word)] |= mask;
    }
  }
}

bool DrawnPointIndex::AnyNear(int x, int y) const {
  const int bx = x - kLeft, by = y - kTop;
  if (bx >= 0 && bx < kWidth && by >= 0 && by < kHeight) {
    const uint64_t word = near_[static_cast<std::size_t>(by)][static_cast<std::size_t>(bx / 64)];
    return ((word >> (bx % 64)) & 1) != 0;
  }
  for (int k = 0; k < count_; ++k) {
    const Point& p = points_[static_cast<std::size_t>(k)];
    if (std::abs(p.x - x) <= kReach && std::abs(p.y - y) <= kReach) return true;
  }
  return false;
}

}  // namespace field
