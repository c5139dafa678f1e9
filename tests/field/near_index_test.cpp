// The index behind the scan's near test answers as a pass over the list would.
#include "field/near_index.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Point {
  int16_t x, y;
};

bool BruteForce(const std::vector<Point>& points, int x, int y, int reach) {
  for (const Point& p : points) {
    if (std::abs(x - p.x) <= reach && std::abs(p.y - y) <= reach) return true;
  }
  return false;
}

TEST(DrawnPointIndex, AgreesWithAPassOverEveryPoint) {
  static field::DrawnPointIndex index;  // large: kept off the stack
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    index.Clear();
    std::vector<Point> points;
    const int count = static_cast<int>(rng() % 400);
    for (int k = 0; k < count; ++k) {
      // Mostly on the screen, some just off it and some far away.
      Point p{static_cast<int16_t>(static_cast<int>(rng() % 700) - 30),
              static_cast<int16_t>(static_cast<int>(rng() % 540) - 30)};
      if (rng() % 50 == 0) p = {static_cast<int16_t>(rng()), static_cast<int16_t>(rng())};
      points.push_back(p);
      index.Add(p.x, p.y);
    }
    for (int q = 0; q < 3000; ++q) {
      const int x = static_cast<int>(rng() % 720) - 40, y = static_cast<int>(rng() % 560) - 40;
      ASSERT_EQ(index.AnyNear(x, y), BruteForce(points, x, y, 9))
          << "round " << round << " at (" << x << ", " << y << ")";
    }
  }
}

TEST(DrawnPointIndex, TheSquareIsNineEachWay) {
  static field::DrawnPointIndex index;
  index.Clear();
  index.Add(100, 200);
  EXPECT_TRUE(index.AnyNear(109, 191));
  EXPECT_TRUE(index.AnyNear(91, 209));
  EXPECT_FALSE(index.AnyNear(110, 200));
  EXPECT_FALSE(index.AnyNear(100, 190));
  // Word boundaries of the row bitmap.
  index.Clear();
  index.Add(63, 0);
  index.Add(639, 479);
  EXPECT_TRUE(index.AnyNear(72, 9));
  EXPECT_FALSE(index.AnyNear(73, 0));
  EXPECT_TRUE(index.AnyNear(648, 488));
  index.Clear();
  EXPECT_FALSE(index.AnyNear(63, 0));
}

}  // namespace
