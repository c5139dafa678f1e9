/*
 * Keeps the field state's charge table and list of traced points, both numbered from 1, each with
 * a cursor naming its first free entry. Placing a charge takes two calls: PlaceCharge fills the
 * free slot, and the charge counts only once CommitCharge moves NextSlot past it. Searching and
 * deleting rely on the charges filling slots 1 to NextSlot - 1 without gaps.
 */
#include "field/charge_table.h"

#include "field/field_state.h"

namespace field {

void ResetChargeTable() {
  FieldState& m = State();
  m.ChargeTable = ChargeSlots{};
  m.NextSlot = 1;
  m.NextDrawn = 1;
}

void PlaceCharge(int16_t x, int16_t y) {
  FieldState& m = State();
  m.ChargeTable.x[m.NextSlot] = x;
  m.ChargeTable.y[m.NextSlot] = y;
  m.ChargeTable.value[m.NextSlot] = kDefaultChargeValue;
}

// Until this runs, FindChargeNear does not see the placed charge and another PlaceCharge
// overwrites it.
void CommitCharge() { ++State().NextSlot; }

NearCharge FindChargeNear(int16_t x, int16_t y) {
  const FieldState& m = State();
  NearCharge near;
  for (int16_t i = 1; i <= m.NextSlot - 1; ++i) {
    const auto dy = static_cast<int16_t>(y - m.ChargeTable.y[i]);
    const auto dx = static_cast<int16_t>(x - m.ChargeTable.x[i]);
    // The last match wins: of several charges near the point, the latest placed.
    if (dy > -kNearChargeReach && dy < kNearChargeReach && dx > -kNearChargeReach &&
        dx < kNearChargeReach) {
      near.found = true;
      near.slot = i;
    }
  }
  return near;
}

// Later charges move down one, so slot numbers held elsewhere go stale: deleting 2 of four charges
// turns 3 and 4 into 2 and 3, and NextSlot drops from 5 to 4.
void DeleteCharge(int16_t slot) {
  FieldState& m = State();
  ChargeSlots& t = m.ChargeTable;
  // The first free slot is copied too, so the highest slot read is NextSlot + 1.
  for (int j = slot; j <= m.NextSlot && j + 1 <= t.value.kLast; ++j) {
    t.value[j] = t.value[j + 1];
    t.x[j] = t.x[j + 1];
    t.y[j] = t.y[j + 1];
  }
  --m.NextSlot;
}

void ClearCharges() {
  FieldState& m = State();
  // Values stay: the next placement writes its own.
  for (int j = 1; j <= m.NextSlot && j <= kSlotCount; ++j) {
    m.ChargeTable.x[j] = 0;
    m.ChargeTable.y[j] = 0;
  }
  m.NextSlot = 1;
}

void LoadDemoCharges() {
  FieldState& m = State();
  for (std::size_t i = 0; i < kDemoCharges.size(); ++i) {
    m.ChargeTable.value[i + 1] = kDemoCharges[i].value;
    m.ChargeTable.x[i + 1] = kDemoCharges[i].x;
    m.ChargeTable.y[i + 1] = kDemoCharges[i].y;
  }
  m.NextSlot = static_cast<int16_t>(kDemoCharges.size() + 1);
}

// Only the cursor moves; the old coordinates stay until overwritten. The drawn index is separate,
// and BeginBuild clears it itself.
void EmptyDrawnPoints() { State().NextDrawn = 1; }

bool AppendDrawnPoint(int16_t x, int16_t y) {
  FieldState& m = State();
  // Entry 5000 is still stored; NextDrawn then rests at 5001, which marks the list full.
  if (m.NextDrawn > kDrawnCapacity) return false;
  m.DrawnPoints.x[m.NextDrawn] = x;
  m.DrawnPoints.y[m.NextDrawn] = y;
  ++m.NextDrawn;
  return true;
}

}  // namespace field
