#pragma once
// The points a build has stored, indexed by pixel so that the scan's near test
// need not pass over the whole list for every scan point. It answers exactly
// what that pass would: whether any stored point lies within a square.

#include <array>
#include <cstdint>

#include "field/charge_table.h"
#include "field/field_box.h"

namespace field {

class DrawnPointIndex {
 public:
  void Clear();
  void Add(int16_t x, int16_t y);
  // Whether some point added since Clear has |px - x| <= reach and |py - y| <= reach.
  bool AnyWithin(int x, int y, int reach) const;

 private:
  // A trace stores no point beyond one pixel past the field's edges; the
  // bitmap covers everything from the screen's origin to there.
  static constexpr int kWidth = kFieldRight + 2;
  static constexpr int kHeight = kFieldBottom + 2;
  static constexpr int kWordsPerRow = (kWidth + 63) / 64;
  struct Point {
    int16_t x, y;
  };

  // One bit per pixel; any point outside the bitmap goes to a list.
  std::array<std::array<uint64_t, kWordsPerRow>, kHeight> rows_{};
  std::array<Point, kDrawnCapacity> off_screen_{};
  std::size_t off_screen_count_ = 0;
};

}  // namespace field
