#include "field/potential.h"

#include <array>

#include "field/field_state.h"
#include "field/operation_count.h"

namespace field {

const Real6 CoulombFactor = IntToReal6(100);
const Extended SlopeFactor = Compose({ExtKind::kFinite, false, -1, 0xF333333333333333});

Real6 ChargeDistance(int16_t dx, int16_t dy) {
  // The squares and their sum are exact in the working precision for any
  // 16-bit offsets, so they are taken in integers; the root rounds, then the store.
  Count(&OperationCounts::multiplications, 2);
  Count(&OperationCounts::additions);
  Count(&OperationCounts::square_roots);
  const int64_t x = dx, y = dy;
  return ToReal6(ExtSqrt(ExtFromInt(x * x + y * y)));
}

namespace {

// r depends on |dx| and |dy| alone (the squares are exact), so each distance
// a build meets is worked out the first time it is asked for and looked up
// after that. Zero marks an entry not yet known: every offset but (0, 0) lies
// at a positive distance. Static and all zero, the table costs nothing before
// its entries are used, and only the pages a build touches are ever made.
// Kept by |dx|, then |dy|: the scan goes down a column, so its distances from
// one charge lie side by side. It spans the offsets between the pixels a
// build weighs (x 19..621, y 39..401: one beyond the field's edges) and the
// charges the workbench places (x 26..614, y 46..394); other offsets are
// worked out each time.
constexpr int kDistanceColumns = 621 - 26 + 1, kDistanceRows = 401 - 46 + 1;
Real6 g_distances[kDistanceColumns][kDistanceRows];

Real6 Distance(int dx, int dy) {
  const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  if (ax >= kDistanceColumns || ay >= kDistanceRows) {
    return ChargeDistance(static_cast<int16_t>(dx), static_cast<int16_t>(dy));
  }
  Real6& known = g_distances[ax][ay];
  if (ExtEqual(FromReal6(known), ExtFromInt(0))) {
    known = ChargeDistance(static_cast<int16_t>(ax), static_cast<int16_t>(ay));
    // The same distance, |dx| and |dy| swapped, is often asked for too.
    if (ay < kDistanceColumns && ax < kDistanceRows) g_distances[ay][ax] = known;
  }
  return known;
}

// The offset of a pixel from a charge, in 16-bit arithmetic as the sums take it.
int Offset16(int pixel, int charge) { return static_cast<int16_t>(pixel - charge); }

// P := ToReal6(P + CoulombFactor x Q / r), CoulombFactor x Q taken beforehand.
Real6 AddPotentialTerm(Real6 p, Extended coulomb_q, Extended r) {
  Count(&OperationCounts::divisions);
  Count(&OperationCounts::additions);
  const Extended b = ExtDiv(coulomb_q, r);
  const Extended c = ExtAdd(FromReal6(p), b);
  return ToReal6(c);
}

// S := ToReal6(S + 95 x Q / (r x r)), 95 x Q taken beforehand.
Real6 AddSlopeTerm(Real6 s, Extended slope_q, Extended r) {
  Count(&OperationCounts::multiplications);
  Count(&OperationCounts::divisions);
  Count(&OperationCounts::additions);
  const Extended c = ExtMul(r, r);
  const Extended d = ExtDiv(slope_q, c);
  const Extended e = ExtAdd(FromReal6(s), d);
  return ToReal6(e);
}

}  // namespace

void ForgetDistances() {
  for (auto& column : g_distances) {
    for (Real6& r : column) r = Real6();
  }
}

ChargeTerms CurrentChargeTerms() {
  const FieldState& m = State();
  const Extended coulomb = FromReal6(CoulombFactor);
  const Extended slope_scale = ExtMul(coulomb, SlopeFactor);  // exactly 95
  ChargeTerms terms;
  terms.count = m.NextSlot - 1;
  Count(&OperationCounts::multiplications, 1 + 2 * static_cast<uint64_t>(terms.count));
  for (int i = 0; i < terms.count; ++i) {
    const auto slot = static_cast<std::size_t>(i + 1);
    const auto k = static_cast<std::size_t>(i);
    const Extended q = ExtFromInt(m.ChargeTable.value[slot]);
    terms.x[k] = m.ChargeTable.x[slot];
    terms.y[k] = m.ChargeTable.y[slot];
    // Both below 2^22 in magnitude: the stores are exact.
    terms.coulomb_q[k] = ToReal6(ExtMul(coulomb, q));
    terms.slope_q[k] = ToReal6(ExtMul(slope_scale, q));
  }
  return terms;
}

void ScanSamples(const ChargeTerms& charges, int16_t px, const int16_t* py, int count,
                 ScanSums* sums) {
  const Extended cutoff = ExtFromSingle(ScanCutoff);
  for (int k = 0; k < count; ++k) sums[k] = ScanSums{};
  // Charge by charge, each point's sums in slot order; the points side by
  // side. The distances first, so that working out a new one holds up no sum.
  std::array<Real6, kScanBatch> r;
  const auto n = static_cast<std::size_t>(count);
  for (int i = 0; i < charges.count; ++i) {
    const auto c = static_cast<std::size_t>(i);
    const int dx = Offset16(px, charges.x[c]);
    for (std::size_t k = 0; k < n; ++k) r[k] = Distance(dx, Offset16(py[k], charges.y[c]));
    for (std::size_t k = 0; k < n; ++k) {
      const Extended rk = FromReal6(r[k]);
      Count(&OperationCounts::comparisons);
      if (!ExtGreater(rk, cutoff)) continue;
      sums[k].scan_potential =
          AddPotentialTerm(sums[k].scan_potential, FromReal6(charges.coulomb_q[c]), rk);
      sums[k].slope_sum = AddSlopeTerm(sums[k].slope_sum, FromReal6(charges.slope_q[c]), rk);
    }
  }
}

void TracePotentials(const ChargeTerms& charges, const int16_t* px, const int16_t* py, int count,
                     Real6* potentials) {
  const Extended cutoff = ExtFromSingle(TraceCutoff);
  for (int k = 0; k < count; ++k) potentials[k] = Real6();
  std::array<Real6, 9> r;
  const auto n = static_cast<std::size_t>(count);
  for (int i = 0; i < charges.count; ++i) {
    const auto c = static_cast<std::size_t>(i);
    for (std::size_t k = 0; k < n; ++k) {
      r[k] = Distance(Offset16(px[k], charges.x[c]), Offset16(py[k], charges.y[c]));
    }
    for (std::size_t k = 0; k < n; ++k) {
      const Extended rk = FromReal6(r[k]);
      Count(&OperationCounts::comparisons);
      if (!ExtGreater(rk, cutoff)) continue;
      potentials[k] = AddPotentialTerm(potentials[k], FromReal6(charges.coulomb_q[c]), rk);
    }
  }
}

ScanSums ScanSample(const ChargeTerms& charges, int16_t px, int16_t py) {
  ScanSums sums;
  ScanSamples(charges, px, &py, 1, &sums);
  return sums;
}

Real6 TracePotential(const ChargeTerms& charges, int16_t px, int16_t py) {
  Real6 p;
  TracePotentials(charges, &px, &py, 1, &p);
  return p;
}

ScanSums ScanSample(int16_t px, int16_t py) { return ScanSample(CurrentChargeTerms(), px, py); }

Real6 TracePotential(int16_t px, int16_t py) {
  return TracePotential(CurrentChargeTerms(), px, py);
}

Real6 SeedGap(Real6 target, Real6 potential) {
  Count(&OperationCounts::additions);
  const Extended a = ExtSub(FromReal6(target), FromReal6(potential));
  const Extended b = ExtAbs(a);
  return ToReal6(b);
}

Extended TraceScore(Real6 target, Real6 potential) {
  Count(&OperationCounts::additions);
  const Extended a = ExtAbs(FromReal6(target));
  const Extended b = ExtAbs(FromReal6(potential));
  const Extended c = ExtSub(a, b);
  return ExtAbs(c);
}

Real6 InitialBestScore(Real6 gap) {
  Count(&OperationCounts::multiplications);
  Count(&OperationCounts::additions);
  const Extended scale = ExtFromSingle(InitialBestScale);
  const Extended a = ExtMul(FromReal6(gap), scale);
  const Extended b = ExtAdd(a, scale);
  return ToReal6(b);
}

}  // namespace field
