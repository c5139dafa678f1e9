// The program's sums and build over LinkedArithmetic: compiled once and
// linked into every precision's field library, so that the fast way runs the
// same code over each; the exact ways it hands over to are the library's own
// (potential.cpp).
#include "field/sums.h"

#include "field/build.h"
#include "field/construction.h"
#include "field/linked_arithmetic.h"
#include "field/potential_real6.h"

namespace field {

using ProgramSums = Sums<LinkedArithmetic>;

Real6 ChargeDistance(int16_t dx, int16_t dy) { return ProgramSums::ChargeDistance(dx, dy); }
Real6 AddPotentialTerm(Real6 p, Real6 coulomb_q, Real6 r) {
  return ProgramSums::PotentialTerm(p, coulomb_q, r);
}
Real6 AddSlopeTerm(Real6 s, Real6 slope_q, Real6 r) {
  return ProgramSums::SlopeTerm(s, slope_q, r);
}

bool FastChargeDistance(int16_t dx, int16_t dy, Real6& r) {
  return sums_detail::TryChargeDistance(dx, dy, r);
}
bool FastPotentialTerm(Real6 p, Real6 coulomb_q, Real6 r, Real6& sum) {
  return sums_detail::TryPotentialTerm(p, coulomb_q, r, sum);
}
bool FastSlopeTerm(Real6 s, Real6 slope_q, Real6 r, Real6& sum) {
  return sums_detail::TrySlopeTerm(s, slope_q, r, sum);
}
bool FastSeedGap(Real6 target, Real6 potential, Real6& gap) {
  return sums_detail::TrySeedGap(target, potential, gap);
}

ChargeTerms CurrentChargeTerms() { return ProgramSums::CurrentChargeTerms(); }

void ScanSamples(const ChargeTerms& charges, int16_t px, const int16_t* py, int count,
                 ScanSums* sums) {
  ProgramSums::ScanSamples(charges, px, py, count, sums);
}

void TracePotentials(const ChargeTerms& charges, const int16_t* px, const int16_t* py, int count,
                     Real6* potentials) {
  ProgramSums::TracePotentials(charges, px, py, count, potentials);
}

bool IsSeed(Real6 target, const ScanSums& sums, Real6& gap) {
  return ProgramSums::IsSeed(target, sums, gap);
}
Real6 SeedGap(Real6 target, Real6 potential) { return ProgramSums::SeedGap(target, potential); }
bool TakeBetterScore(Real6 target, Real6 potential, Real6& best) {
  return ProgramSums::TakeBetterScore(target, potential, best);
}
Real6 InitialBestScore(Real6 gap) { return ProgramSums::InitialBestScore(gap); }

void BuildEquipotentials(BuildCanvas& canvas) { BuildEquipotentialsOver<LinkedArithmetic>(canvas); }

}  // namespace field
