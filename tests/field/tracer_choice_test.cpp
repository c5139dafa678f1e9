// How the tracer chooses between neighbours whose scores meet: builds where
// two neighbours mirror each other across the charges' row or column, so
// their potentials, and so their scores, are exactly equal.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "build_fixture.h"
#include "field/potential.h"
#include "tests/field/single_point.h"

namespace {

using field_test::BuildLog;
using field_test::BuildTest;
using field_test::SetCharges;

// A trace's moves as the digits of a numeric keypad seen on the screen: up
// is 8, down 2, left 4, right 6, the diagonals 7 9 1 3, staying put 5.
std::string Moves(const std::vector<field::TraceStep>& steps, size_t count) {
  static const char kKeypad[3][4] = {"741", "852", "963"};  // [ox + 1][oy + 1]
  std::string s;
  for (size_t k = 0; k < count && k < steps.size(); ++k) {
    s += kKeypad[steps[k].offset.x + 1][steps[k].offset.y + 1];
  }
  return s;
}

field::Extended Score(int16_t target, int16_t x, int16_t y) {
  return field::TraceScore(field::IntToReal6(target), field_test::TracePotential(x, y));
}

// One charge of 25 at (437, 228) with target 154: the scan finds its seed at
// (420, 228), on the charge's own row. At the second step the two
// neighbours towards the charge, (421, 227) and (421, 229), mirror each
// other across that row: their scores are equal and the best of the eight,
// and exact as six-byte reals. The earlier in visiting order, up and right,
// must stay chosen; taking the later one on the tie sends the trace the
// other way round the charge.
TEST_F(BuildTest, EqualNeighbourScoresKeepTheEarlierOffset) {
  SetCharges({{25, 437, 228}});
  const field::Extended up = Score(154, 421, 227), down = Score(154, 421, 229);
  EXPECT_TRUE(field::ExtEqual(up, down));
  EXPECT_TRUE(field::ExtEqual(field::FromReal6(field::ToReal6(up)), up)) << "no rounding";
  for (const int16_t y : std::initializer_list<int16_t>{227, 228, 229}) {
    for (const int16_t x : std::initializer_list<int16_t>{419, 420, 421}) {
      if (x == 420 && y == 228) continue;
      EXPECT_FALSE(field::ExtLess(Score(154, x, y), up)) << x << "," << y;
    }
  }

  const BuildLog log = Build(154);
  ASSERT_EQ(log.traces.size(), 1u);
  const field::TraceEnd& t = log.traces[0];
  EXPECT_EQ(t.seed_x, 420);
  EXPECT_EQ(t.seed_y, 228);
  EXPECT_EQ(t.steps, 92);
  EXPECT_EQ(t.end_x, 421);
  EXPECT_EQ(t.end_y, 229);
  EXPECT_EQ(Moves(log.steps[0], 92),
            "59888988989999969669666666663663633333232232222222212212111114144144444444744747777787"
            "887888");
  EXPECT_EQ(field::State().NextDrawn, 93);
}

// Charges of 88 at (234, 270) and -5 at (234, 145), target 65: four seeds.
// The fourth, (234, 135), lies 10 pixels above the small charge, which the
// scan leaves out there but the trace counts. At its second step the best
// two neighbours, (233, 134) and (235, 134), mirror each other across the
// charges' column. Their potential is far below the target, so the score
// needs more bits than a six-byte real holds, and the first one's stored
// best rounds upward: the second's unrounded score is below it and must be
// taken, up and right. Rounding the second score before comparing it makes
// the two equal and keeps up and left.
TEST_F(BuildTest, TheUnroundedScoreIsComparedWithTheRoundedBest) {
  SetCharges({{88, 234, 270}, {-5, 234, 145}});
  const field::Extended left = Score(65, 233, 134), right = Score(65, 235, 134);
  EXPECT_TRUE(field::ExtEqual(left, right));
  EXPECT_TRUE(field::ExtLess(left, field::FromReal6(field::ToReal6(left)))) << "rounds upward";
  for (const int16_t y : std::initializer_list<int16_t>{134, 135, 136}) {
    for (const int16_t x : std::initializer_list<int16_t>{233, 234, 235}) {
      if (x == 234 && y == 135) continue;
      EXPECT_FALSE(field::ExtLess(Score(65, x, y), left)) << x << "," << y;
    }
  }

  const BuildLog log = Build(65);
  struct Want {
    int16_t seed_x, seed_y, steps, end_x, end_y;
  };
  const Want want[] = {
      {105, 252, 191, 219, 401},
      {108, 240, 201, 219, 401},
      {114, 222, 480, 249, 401},
      {234, 135, 371, 249, 401},
  };
  ASSERT_EQ(log.traces.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(log.traces[i].seed_x, want[i].seed_x);
    EXPECT_EQ(log.traces[i].seed_y, want[i].seed_y);
    EXPECT_EQ(log.traces[i].steps, want[i].steps);
    EXPECT_EQ(log.traces[i].end_x, want[i].end_x);
    EXPECT_EQ(log.traces[i].end_y, want[i].end_y);
  }
  EXPECT_EQ(Moves(log.steps[3], 24), "599999999999999999933333");
  EXPECT_EQ(field::State().NextDrawn, 1 + 191 + 201 + 480 + 371);
}

}  // namespace
