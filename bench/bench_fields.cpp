#include "bench/bench_fields.h"

#include <stdexcept>
#include <string>

#include "field/field_state.h"

namespace bench {

namespace {

std::vector<field::DemoCharge> Demo() {
  return {field::kDemoCharges.begin(), field::kDemoCharges.end()};
}

// Eighteen charges of alternating sign (or the first count of them).
std::vector<field::DemoCharge> Crowded(std::size_t count = 18) {
  const std::vector<field::DemoCharge> all = {
      {11, 235, 192},  {-37, 506, 303}, {38, 387, 259},  {-41, 381, 378}, {32, 468, 197},
      {-42, 470, 326}, {46, 443, 338},  {-41, 180, 235}, {13, 208, 268},  {-48, 347, 230},
      {46, 311, 360},  {-26, 403, 225}, {15, 76, 307},   {-31, 140, 279}, {42, 284, 142},
      {-48, 541, 234}, {19, 312, 282},  {-13, 179, 367}};
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)};
}

}  // namespace

const BenchField& FieldNamed(std::string_view name) {
  // Eighteen charges of alternating sign; at target 100 ten traces, several of
  // them endless loops, fill all 5000 entries.
  static const std::vector<BenchField> fields = {
      {"demo", Demo(), 100, 579},
      {"demo0", Demo(), 0, 903},
      {"one", {{30, 300, 200}}, 100, 169},
      {"crowded", Crowded(), 100, field::kDrawnCapacity + 1},
      // The heavy lesson's field: the first seventeen of those, as typed on
      // the keypad; one build at target 100 fills all 5000 entries too.
      {"heavy", Crowded(17), 100, field::kDrawnCapacity + 1},
  };
  for (const BenchField& f : fields) {
    if (name == f.name) return f;
  }
  throw std::invalid_argument("no bench field " + std::string(name));
}

void LoadField(const BenchField& f) {
  field::ResetField();
  field::FieldState& m = field::State();
  for (const field::DemoCharge& c : f.charges) {
    m.ChargeTable.value[m.NextSlot] = c.value;
    m.ChargeTable.x[m.NextSlot] = c.x;
    m.ChargeTable.y[m.NextSlot] = c.y;
    ++m.NextSlot;
  }
  m.TargetPotential = f.target;
}

}  // namespace bench
