#pragma once
// The fields the benchmarks build: the demonstration, and two crowded fields
// (eighteen charges, and the heavy lesson's seventeen) whose lines fill DrawnPoints.

#include <cstdint>
#include <string_view>
#include <vector>

#include "field/charge_table.h"

namespace bench {

struct BenchField {
  const char* name;
  std::vector<field::DemoCharge> charges;  // in slot order
  int16_t target;
  int16_t next_drawn;  // what the build leaves in NextDrawn
};

// "demo" (target 100), "demo0" (target 0), "one" (one charge), "crowded"
// (18 charges), "heavy" (17 of them).
const BenchField& FieldNamed(std::string_view name);

// The table holds exactly the field's charges and its target is set, as at
// the start of a run: no step offset carried over, no build before.
void LoadField(const BenchField& f);

}  // namespace bench
