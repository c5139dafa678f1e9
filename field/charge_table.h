#pragma once
// The charges on the field and the points the last build traced. Fixed
// tables numbered from 1, as the rest of the program reads them directly.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace field {

// Slots 1 to 20; NextSlot reaching 20 ends the program, so at most 19 charges.
constexpr int16_t kSlotCount = 20;
constexpr int kDrawnCapacity = 5000;
// FindChargeNear takes offsets below this in both directions: a 5x5 square.
constexpr int16_t kNearChargeReach = 3;

// A fixed table numbered from 1 to N, indexed by the program's own numbers;
// entry 0 is unused.
template <typename T, int N>
struct NumberedTable {
  std::array<T, static_cast<std::size_t>(N) + 1> entries{};
  static constexpr int kLast = N;
  template <std::integral I>
  T& operator[](I i) {
    return entries[static_cast<std::size_t>(i)];
  }
  template <std::integral I>
  const T& operator[](I i) const {
    return entries[static_cast<std::size_t>(i)];
  }
  bool operator==(const NumberedTable&) const = default;
};

struct ChargeSlots {
  // One spare slot past 20 keeps every copy of DeleteCharge inside the table.
  NumberedTable<int16_t, kSlotCount + 1> value;
  NumberedTable<int16_t, kSlotCount + 1> x;
  NumberedTable<int16_t, kSlotCount + 1> y;
  bool operator==(const ChargeSlots&) const = default;
};

struct DrawnPointList {
  NumberedTable<int16_t, kDrawnCapacity> x;
  NumberedTable<int16_t, kDrawnCapacity> y;
  bool operator==(const DrawnPointList&) const = default;
};

struct DemoCharge {
  int16_t value, x, y;
};
constexpr std::array<DemoCharge, 10> kDemoCharges{{
    {30, 150, 150},
    {30, 320, 170},
    {30, 100, 260},
    {30, 450, 250},
    {30, 360, 310},
    {-30, 350, 200},
    {-30, 180, 230},
    {-30, 200, 300},
    {-30, 240, 210},
    {-30, 280, 190},
}};

constexpr int16_t kDefaultChargeValue = 30;

struct NearCharge {
  bool found = false;
  int16_t slot = 0;
};

void ResetChargeTable();
void PlaceCharge(int16_t x, int16_t y);
void CommitCharge();
NearCharge FindChargeNear(int16_t x, int16_t y);
void DeleteCharge(int16_t slot);
void ClearCharges();
void LoadDemoCharges();
void EmptyDrawnPoints();
// Stores (x, y) at NextDrawn. Returns false, storing nothing, when the list is full.
bool AppendDrawnPoint(int16_t x, int16_t y);

}  // namespace field
