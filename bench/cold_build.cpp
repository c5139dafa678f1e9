// One build in a process of its own, as the program's first build meets it:
// nothing known, no page of the tables touched yet. Prints the time of that
// build and of a second, warm one, in microseconds, measured from inside.
// With --exact the sums take the exact path alone.
//
//   equipot_cold_build[_PRECISION] demo|demo0|one|crowded|heavy [--exact]
#include <chrono>
#include <cstdio>
#include <cstring>

#include "bench/bench_fields.h"
#include "field/construction.h"
#include "field/field_state.h"
#include "field/linked_precision.h"

namespace {

double BuildMicroseconds() {
  field::NoCanvas canvas;
  field::State().StepOffset = {};
  field::State().LastBuildSlot = 0;
  const auto start = std::chrono::steady_clock::now();
  field::BuildEquipotentials(canvas);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  const bench::BenchField& f = bench::FieldNamed(argc > 1 ? argv[1] : "demo");
  const bool exact = argc > 2 && std::strcmp(argv[2], "--exact") == 0;
  field::SetFastPath(!exact);
  bench::LoadField(f);
  const double cold = BuildMicroseconds();
  const double warm = BuildMicroseconds();
  if (field::State().NextDrawn != f.next_drawn) {
    std::fprintf(stderr, "the build stored another number of points than expected\n");
    return 1;
  }
  std::printf("%s cold %.0f us warm %.0f us (%s, %s)\n", f.name, cold, warm,
              field::LinkedPrecisionName(), field::FastPathIsOn() ? "fast path" : "exact");
  return 0;
}
