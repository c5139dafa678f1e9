#include "field/potential.h"

#include <array>

#include "field/field_state.h"

namespace field {

const Real6 CoulombFactor = IntToReal6(100);
const Extended SlopeFactor = Compose({ExtKind::kFinite, false, -1, 0xF333333333333333});

Real6 ChargeDistance(int16_t dx, int16_t dy) {
  const Extended x = FromReal6(IntToReal6(dx));
  const Extended y = FromReal6(IntToReal6(dy));
  // Squares and sum are exact for any 16-bit offsets; the root rounds, then the store.
  return ToReal6(ExtSqrt(ExtAdd(ExtMul(x, x), ExtMul(y, y))));
}

namespace {

// r depends on |dx| and |dy| alone (the squares are exact), so each distance
// between two screen pixels is worked out once per run and then looked up.
class DistanceCache {
 public:
  Real6 Get(int16_t dx, int16_t dy) {
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    if (ax >= kColumns || ay >= kRows) return ChargeDistance(dx, dy);
    const int k = ay * kColumns + ax;
    if (!known_[k]) {
      r_[k] = ChargeDistance(static_cast<int16_t>(ax), static_cast<int16_t>(ay));
      known_[k] = true;
    }
    return r_[k];
  }

 private:
  static constexpr int kColumns = 641, kRows = 481;
  std::array<Real6, kColumns * kRows> r_{};
  std::array<bool, kColumns * kRows> known_{};
};

DistanceCache g_distances;

// r for the pixel's offset from a charge, in 16-bit arithmetic as the sums take it.
Real6 DistanceToCharge(const ChargeSlots& table, std::size_t slot, int16_t px, int16_t py) {
  const auto dx = static_cast<int16_t>(px - table.x[slot]);
  const auto dy = static_cast<int16_t>(py - table.y[slot]);
  return g_distances.Get(dx, dy);
}

// P := ToReal6(P + CoulombFactor x Q / r)
Real6 AddPotentialTerm(Real6 p, Extended q, Extended r) {
  const Extended a = ExtMul(FromReal6(CoulombFactor), q);
  const Extended b = ExtDiv(a, r);
  const Extended c = ExtAdd(FromReal6(p), b);
  return ToReal6(c);
}

}  // namespace

ScanSums ScanSample(int16_t px, int16_t py) {
  ScanSums sums;
  const Extended cutoff = ExtFromSingle(ScanCutoff);
  const Extended slope_scale = ExtMul(FromReal6(CoulombFactor), SlopeFactor);  // exactly 95
  const FieldState& m = State();
  const auto charges = static_cast<std::size_t>(m.NextSlot - 1);
  for (std::size_t i = 1; i <= charges; ++i) {
    const Extended r = FromReal6(DistanceToCharge(m.ChargeTable, i, px, py));
    if (!ExtGreater(r, cutoff)) continue;
    const Extended q = ExtFromInt(m.ChargeTable.value[i]);
    sums.scan_potential = AddPotentialTerm(sums.scan_potential, q, r);
    // S := ToReal6(S + 95 x Q / (r x r))
    const Extended b = ExtMul(slope_scale, q);
    const Extended c = ExtMul(r, r);
    const Extended d = ExtDiv(b, c);
    const Extended e = ExtAdd(FromReal6(sums.slope_sum), d);
    sums.slope_sum = ToReal6(e);
  }
  return sums;
}

Real6 TracePotential(int16_t px, int16_t py) {
  Real6 p;
  const Extended cutoff = ExtFromSingle(TraceCutoff);
  const FieldState& m = State();
  const auto charges = static_cast<std::size_t>(m.NextSlot - 1);
  for (std::size_t i = 1; i <= charges; ++i) {
    const Extended r = FromReal6(DistanceToCharge(m.ChargeTable, i, px, py));
    if (!ExtGreater(r, cutoff)) continue;
    p = AddPotentialTerm(p, ExtFromInt(m.ChargeTable.value[i]), r);
  }
  return p;
}

Real6 SeedGap(Real6 target, Real6 potential) {
  const Extended a = ExtSub(FromReal6(target), FromReal6(potential));
  const Extended b = ExtAbs(a);
  return ToReal6(b);
}

Extended TraceScore(Real6 target, Real6 potential) {
  const Extended a = ExtAbs(FromReal6(target));
  const Extended b = ExtAbs(FromReal6(potential));
  const Extended c = ExtSub(a, b);
  return ExtAbs(c);
}

Real6 InitialBestScore(Real6 gap) {
  const Extended scale = ExtFromSingle(InitialBestScale);
  const Extended a = ExtMul(FromReal6(gap), scale);
  const Extended b = ExtAdd(a, scale);
  return ToReal6(b);
}

}  // namespace field
