#include "field/charge_table.h"

namespace field {

ChargeSlots ChargeTable;
int16_t NextSlot = 1;
DrawnPointList DrawnPoints;
int16_t NextDrawn = 1;

void ResetChargeTable() {
  ChargeTable = ChargeSlots{};
  NextSlot = 1;
  NextDrawn = 1;
}

void PlaceCharge(int16_t x, int16_t y) {
  ChargeTable.x[NextSlot] = x;
  ChargeTable.y[NextSlot] = y;
  ChargeTable.value[NextSlot] = kDefaultChargeValue;
}

void CommitCharge() { ++NextSlot; }

NearCharge FindChargeNear(int16_t x, int16_t y) {
  NearCharge near;
  for (int16_t i = 1; i <= NextSlot - 1; ++i) {
    const int16_t dy = static_cast<int16_t>(y - ChargeTable.y[i]);
    const int16_t dx = static_cast<int16_t>(x - ChargeTable.x[i]);
    // The last match wins: of several charges near the point, the latest placed.
    if (dy > -3 && dy < 3 && dx > -3 && dx < 3) {
      near.found = true;
      near.slot = i;
    }
  }
  return near;
}

void DeleteCharge(int16_t slot) {
  // The first free slot is copied too, so the highest slot read is NextSlot + 1.
  for (int j = slot; j <= NextSlot && j + 1 < static_cast<int>(ChargeTable.value.size()); ++j) {
    ChargeTable.value[j] = ChargeTable.value[j + 1];
    ChargeTable.x[j] = ChargeTable.x[j + 1];
    ChargeTable.y[j] = ChargeTable.y[j + 1];
  }
  --NextSlot;
}

void ClearCharges() {
  // Values stay: the next placement writes its own.
  for (int j = 1; j <= NextSlot && j <= kSlotCount; ++j) {
    ChargeTable.x[j] = 0;
    ChargeTable.y[j] = 0;
  }
  NextSlot = 1;
}

void LoadDemoCharges() {
  for (int i = 0; i < static_cast<int>(kDemoCharges.size()); ++i) {
    ChargeTable.value[i + 1] = kDemoCharges[i].value;
    ChargeTable.x[i + 1] = kDemoCharges[i].x;
    ChargeTable.y[i + 1] = kDemoCharges[i].y;
  }
  NextSlot = 11;
}

void EmptyDrawnPoints() { NextDrawn = 1; }

bool AppendDrawnPoint(int16_t x, int16_t y) {
  if (NextDrawn > kDrawnCapacity) return false;
  DrawnPoints.x[NextDrawn] = x;
  DrawnPoints.y[NextDrawn] = y;
  ++NextDrawn;
  return true;
}

}  // namespace field
