#pragma once
// Screen rectangles of the workbench and its dialogs, and the one hit test
// they all share.

#include <cstdint>

namespace app {

// Corner pairs as passed to Bar and Rectangle, both corners inclusive.
struct Box {
  int16_t x1, y1, x2, y2;
};

struct Point {
  int16_t x, y;
  bool operator==(const Point&) const = default;
};

// Hit areas compare strictly, so a box used as an area leaves its own
// outline inert.
constexpr bool StrictlyInside(const Box& area, int16_t x, int16_t y) {
  return area.x1 < x && x < area.x2 && area.y1 < y && y < area.y2;
}

}  // namespace app
