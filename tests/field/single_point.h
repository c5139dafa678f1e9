#pragma once
// The sums at one pixel, over the charges in ChargeTable slots from the
// first to NextSlot - 1, or over charges taken beforehand: what the tests ask of
// the batched sums the build uses.

#include <cstdint>

#include "field/potential_real6.h"

namespace field_test {

inline field::ScanSums ScanSample(const field::ChargeTerms& charges, int16_t px, int16_t py) {
  field::ScanSums sums;
  field::ScanSamples(charges, px, &py, 1, &sums);
  return sums;
}

inline field::Real6 TracePotential(const field::ChargeTerms& charges, int16_t px, int16_t py) {
  field::Real6 p;
  field::TracePotentials(charges, &px, &py, 1, &p);
  return p;
}

inline field::ScanSums ScanSample(int16_t px, int16_t py) {
  return ScanSample(field::CurrentChargeTerms(), px, py);
}

inline field::Real6 TracePotential(int16_t px, int16_t py) {
  return TracePotential(field::CurrentChargeTerms(), px, py);
}

}  // namespace field_test
