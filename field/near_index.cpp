#include "field/near_index.h"

#include <algorithm>
#include <cstdlib>

namespace field {

namespace {

// Whether any bit from lo to hi (inclusive, same row) is set.
template <size_t N>
bool AnyBit(const std::array<uint64_t, N>& row, int lo, int hi) {
  for (int word = lo / 64; word <= hi / 64; ++word) {
    const int first = std::max(lo, word * 64) - word * 64;
    const int last = std::min(hi, word * 64 + 63) - word * 64;
    const uint64_t mask = (~uint64_t{0} >> (63 - last)) & (~uint64_t{0} << first);
    if (row[static_cast<size_t>(word)] & mask) return true;
  }
  return false;
}

}  // namespace

void DrawnPointIndex::Clear() {
  for (auto& row : rows_) row.fill(0);
  off_screen_count_ = 0;
}

void DrawnPointIndex::Add(int16_t x, int16_t y) {
  if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
    rows_[static_cast<size_t>(y)][static_cast<size_t>(x / 64)] |= uint64_t{1} << (x % 64);
  } else if (off_screen_count_ < off_screen_.size()) {
    off_screen_[off_screen_count_++] = {x, y};
  }
}

bool DrawnPointIndex::AnyWithin(int x, int y, int reach) const {
  const int lo_x = std::max(x - reach, 0), hi_x = std::min(x + reach, kWidth - 1);
  const int lo_y = std::max(y - reach, 0), hi_y = std::min(y + reach, kHeight - 1);
  if (lo_x <= hi_x) {
    for (int row = lo_y; row <= hi_y; ++row) {
      if (AnyBit(rows_[static_cast<size_t>(row)], lo_x, hi_x)) return true;
    }
  }
  for (size_t k = 0; k < off_screen_count_; ++k) {
    const Point& p = off_screen_[k];
    if (std::abs(p.x - x) <= reach && std::abs(p.y - y) <= reach) return true;
  }
  return false;
}

}  // namespace field
