// How the tracer chooses between neighbours whose scores meet: builds where
// two neighbours mirror each other across a row, a column or a diagonal
// through the charges, so their potentials, and so their scores, are exactly
// equal.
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

// No neighbour of (cx, cy) scores below `best`.
void ExpectNoNeighbourBelow(int16_t target, int16_t cx, int16_t cy, field::Extended best) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const auto x = static_cast<int16_t>(cx + dx), y = static_cast<int16_t>(cy + dy);
      EXPECT_FALSE(field::ExtLess(Score(target, x, y), best)) << x << "," << y;
    }
  }
}

struct WantTrace {
  int16_t seed_x, seed_y, steps, end_x, end_y;
};

void ExpectTraces(const BuildLog& log, std::initializer_list<WantTrace> want) {
  ASSERT_EQ(log.traces.size(), want.size());
  size_t i = 0;
  for (const WantTrace& w : want) {
    SCOPED_TRACE(i + 1);
    const field::TraceEnd& t = log.traces[i++];
    EXPECT_EQ(t.seed_x, w.seed_x);
    EXPECT_EQ(t.seed_y, w.seed_y);
    EXPECT_EQ(t.steps, w.steps);
    EXPECT_EQ(t.end_x, w.end_x);
    EXPECT_EQ(t.end_y, w.end_y);
  }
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
  ExpectNoNeighbourBelow(154, 420, 228, up);

  const BuildLog log = Build(154);
  ExpectTraces(log, {{420, 228, 92, 421, 229}});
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
  ExpectNoNeighbourBelow(65, 234, 135, left);

  const BuildLog log = Build(65);
  ExpectTraces(log, {
                        {105, 252, 191, 219, 401},
                        {108, 240, 201, 219, 401},
                        {114, 222, 480, 249, 401},
                        {234, 135, 371, 249, 401},
                    });
  EXPECT_EQ(Moves(log.steps[3], 24), "599999999999999999933333");
  EXPECT_EQ(field::State().NextDrawn, 1 + 191 + 201 + 480 + 371);
}

// Charges of -38 at (352, 119) and 33 at (365, 132), target -300: both lie on
// the diagonal x - y = 233, and so does (361, 128), where the only trace
// stands at its third step. Its neighbours below, (361, 129), and to the
// right, (362, 128), mirror each other across that diagonal and score exactly
// alike, better than every other neighbour. Visiting x in the outer loop
// meets the one below first, which stays chosen; with y outer the one to the
// right would come first and send the trace another way.
TEST_F(BuildTest, TiesAcrossTheDiagonalFallToTheOffsetVisitedFirst) {
  SetCharges({{-38, 352, 119}, {33, 365, 132}});
  const field::Extended below = Score(-300, 361, 129), right = Score(-300, 362, 128);
  EXPECT_TRUE(field::ExtEqual(below, right));
  EXPECT_FALSE(field::ExtLess(below, field::FromReal6(field::ToReal6(below)))) << "not upward";
  ExpectNoNeighbourBelow(-300, 361, 128, below);

  const BuildLog log = Build(-300);
  ExpectTraces(log, {{360, 129, 11, 361, 128}});
  EXPECT_EQ(Moves(log.steps[0], 11), "59294294294");
  EXPECT_EQ(field::State().NextDrawn, 12);
}

}  // namespace
