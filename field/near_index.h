#pragma once
// The points a build has stored, indexed so that the scan's near test need
// not pass over the whole list for every scan point. It answers exactly what
// that pass would: whether any stored point lies within nine pixels of a
// point in both coordinates.

#include <array>
#include <cstdint>

#include "field/charge_table.h"
#include "field/field_box.h"

namespace field {

class DrawnPointIndex {
 public:
  static constexpr int kReach = 9;
  void Clear();
  void Add(int16_t x, int16_t y);
  // Whether some point added since Clear has |px - x| <= 9 and |py - y| <= 9.
  bool AnyNear(int x, int y) const;
  bool operator==(const DrawnPointIndex&) const = default;

 private:
  // One bit per pixel of the screen and a margin around it, set wherever a
  // point added lies within reach; outside it, a pass over the points.
  static constexpr int kLeft = -16, kTop = -16;
  static constexpr int kWidth = 640 + 32, kHeight = 480 + 32;
  static constexpr int kWordsPerRow = (kWidth + 63) / 64;
  struct Point {
    int16_t x, y;
    bool operator==(const Point&) const = default;
  };

  std::array<std::array<uint64_t, kWordsPerRow>, kHeight> near_{};
  std::array<Point, kDrawnCapacity> points_{};
  int count_ = 0;
};

}  // namespace field
