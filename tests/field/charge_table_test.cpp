// The charge table and the traced-point list: finding, deleting, clearing,
// the demonstration set and the list's bounds.
#include "field/charge_table.h"

#include <gtest/gtest.h>

#include <iterator>

#include "build_fixture.h"

namespace {

using field_test::SetCharges;

// Exercises edits to the charge table and the traced-point list, both held in the global
// field::State(). Entries count from 1, and NextSlot and NextDrawn name the first free one.
// PlaceCharge writes a pending charge into that slot, CommitCharge makes it count by advancing
// NextSlot, and DeleteCharge closes the gap it leaves. The fixture resets the charge table before
// each test; the tests of the point list empty it themselves.
class ChargeTableTest : public ::testing::Test {
 protected:
  void SetUp() override { field::ResetChargeTable(); }
};

TEST_F(ChargeTableTest, FindChargeNearMatchesTheFiveByFiveSquare) {
  EXPECT_FALSE(field::FindChargeNear(100, 160).found);
  // Off the diagonal, so that x read for y would miss it.
  SetCharges({{30, 100, 160}});
  struct Case {
    int16_t x, y;
    bool found;
  };
  // A hit is at most 2 pixels off on each axis, corners included: (102, 162) is in, while x = 103
  // is 3 off and out.
  const Case cases[] = {
      {100, 160, true},  {102, 162, true}, {98, 158, true},   {102, 158, true},  {103, 160, false},
      {100, 163, false}, {97, 160, false}, {100, 157, false}, {160, 100, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(field::FindChargeNear(c.x, c.y).found, c.found) << c.x << "," << c.y;
  }
}

TEST_F(ChargeTableTest, TheLatestOfChargesOnOneSpotIsFoundAndDeleted) {
  SetCharges({{10, 200, 200}, {20, 300, 300}, {-5, 201, 199}});
  const field::NearCharge near = field::FindChargeNear(200, 200);
  ASSERT_TRUE(near.found);
  // Slot 1 is the exact hit and slot 3 is one pixel off on each axis, so the higher slot wins, not
  // the nearer charge.
  EXPECT_EQ(near.slot, 3);
  field::DeleteCharge(near.slot);
  EXPECT_EQ(field::State().NextSlot, 3);
  EXPECT_EQ(field::FindChargeNear(200, 200).slot, 1);
  EXPECT_EQ(field::State().ChargeTable.value[1], 10);
  EXPECT_EQ(field::State().ChargeTable.value[2], 20);
}

TEST_F(ChargeTableTest, DeletionKeepsTheOrderOfTheRest) {
  SetCharges({{30, 100, 100}});
  field::DeleteCharge(1);
  EXPECT_EQ(field::State().NextSlot, 1);

  SetCharges({{1, 10, 11}, {2, 20, 21}, {3, 30, 31}});
  // Slots 2 and 3 move down to 1 and 2. Value, x and y are separate arrays, so each is checked for
  // having moved.
  field::DeleteCharge(1);
  EXPECT_EQ(field::State().NextSlot, 3);
  EXPECT_EQ(field::State().ChargeTable.value[1], 2);
  EXPECT_EQ(field::State().ChargeTable.x[1], 20);
  EXPECT_EQ(field::State().ChargeTable.y[1], 21);
  EXPECT_EQ(field::State().ChargeTable.value[2], 3);
  EXPECT_EQ(field::State().ChargeTable.x[2], 30);
  EXPECT_EQ(field::State().ChargeTable.y[2], 31);
}

TEST_F(ChargeTableTest, DeletingFromEighteenChargesMovesTheFreeSlotsToo) {
  for (int k = 1; k <= 18; ++k) {
    field::PlaceCharge(static_cast<int16_t>(30 + k), 100);
    field::CommitCharge();
  }
  field::PlaceCharge(99, 99);  // left over in the first free slot
  ASSERT_EQ(field::State().NextSlot, 19);
  field::DeleteCharge(1);
  EXPECT_EQ(field::State().NextSlot, 18);
  EXPECT_EQ(field::State().ChargeTable.x[1], 32);
  EXPECT_EQ(field::State().ChargeTable.x[17], 48);
  // Before the deletion slot k held x = 30 + k; now it holds 31 + k up to slot 17. Slot 18
  // receives the uncommitted charge from slot 19, and the search must miss it because slot 18 is
  // now NextSlot.
  EXPECT_EQ(field::State().ChargeTable.x[18], 99);
  EXPECT_FALSE(field::FindChargeNear(99, 99).found);
}

TEST_F(ChargeTableTest, LoadDemoChargesDropsTheExtraCharges) {
  for (int k = 1; k <= 15; ++k) {
    field::PlaceCharge(static_cast<int16_t>(40 + k), 50);
    // Has to come between the two calls: PlaceCharge writes its own value of 30, and CommitCharge
    // moves NextSlot on to the following slot.
    field::State().ChargeTable.value[field::State().NextSlot] = static_cast<int16_t>(k);
    field::CommitCharge();
  }
  field::LoadDemoCharges();
  EXPECT_EQ(field::State().NextSlot, 11);
  // Slot by slot: the order decides how the sums round.
  const field_test::Charge demo[] = {
      {30, 150, 150},  {30, 320, 170},  {30, 100, 260},  {30, 450, 250},  {30, 360, 310},
      {-30, 350, 200}, {-30, 180, 230}, {-30, 200, 300}, {-30, 240, 210}, {-30, 280, 190},
  };
  for (size_t k = 0; k < std::size(demo); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(field::State().ChargeTable.value[k + 1], demo[k].value);
    EXPECT_EQ(field::State().ChargeTable.x[k + 1], demo[k].x);
    EXPECT_EQ(field::State().ChargeTable.y[k + 1], demo[k].y);
  }
  EXPECT_FALSE(field::FindChargeNear(55, 50).found);  // was slot 15
}

TEST_F(ChargeTableTest, AfterClearingThePlacementWritesSlotOneWithThirty) {
  SetCharges({{-7, 100, 100}, {8, 200, 200}});
  field::ClearCharges();
  EXPECT_EQ(field::State().NextSlot, 1);
  EXPECT_EQ(field::State().ChargeTable.x[1], 0);
  EXPECT_EQ(field::State().ChargeTable.y[2], 0);
  // Cleared slots hold zeros, so a search that ran past the live ones would report a charge here.
  EXPECT_FALSE(field::FindChargeNear(0, 0).found);
  field::PlaceCharge(300, 300);
  EXPECT_EQ(field::State().ChargeTable.value[1], 30);
  EXPECT_EQ(field::State().ChargeTable.x[1], 300);
  EXPECT_EQ(field::State().NextSlot, 1);  // pending until committed
  field::CommitCharge();
  EXPECT_EQ(field::State().NextSlot, 2);
}

TEST_F(ChargeTableTest, TheDrawnListHoldsFiveThousandAndEmptiesByItsCount) {
  field::EmptyDrawnPoints();
  for (int k = 1; k <= field::kDrawnCapacity; ++k) {
    ASSERT_TRUE(field::AppendDrawnPoint(static_cast<int16_t>(k % 640), 7));
  }
  EXPECT_EQ(field::State().NextDrawn, field::kDrawnCapacity + 1);
  EXPECT_FALSE(field::AppendDrawnPoint(1, 1));
  EXPECT_EQ(field::State().NextDrawn, field::kDrawnCapacity + 1);
  // The refused point had y = 1, so a 7 here shows that it did not overwrite the last entry.
  EXPECT_EQ(field::State().DrawnPoints.y[field::kDrawnCapacity], 7);
  field::EmptyDrawnPoints();
  EXPECT_EQ(field::State().NextDrawn,
            1);  // a pass over 1 .. field::State().NextDrawn - 1 visits nothing
  EXPECT_TRUE(field::AppendDrawnPoint(5, 6));
  EXPECT_EQ(field::State().DrawnPoints.x[1], 5);
}

// The capacity as a number of its own: 5000 points fit, the 5001st does not.
TEST_F(ChargeTableTest, TheFiveThousandAndFirstPointFindsNoRoom) {
  field::EmptyDrawnPoints();
  // The bound of 6000 ends the loop even if the list never refuses a point.
  int stored = 0;
  while (stored < 6000 && field::AppendDrawnPoint(1, 2)) ++stored;
  EXPECT_EQ(stored, 5000);
  EXPECT_EQ(field::State().NextDrawn, 5001);
}

}  // namespace
