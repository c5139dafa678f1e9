// Timings of single working-precision operations on operands of the sizes the
// construction meets (distances, charge terms, sums), one benchmark per
// operation, so the slowest step of each precision shows.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

#include "field/real6.h"
#include "field/working_precision.h"

namespace {

using field::Extended;

constexpr std::size_t kOperands = 1024;  // a power of two

// From 1/64 to about 10^5, both signs: a holds six-byte values (what the
// sums and distances hold), b full 64-bit significands (results of operations).
struct Operands {
  std::array<Extended, kOperands> a, b;
  Operands() {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> size(-6.0, 17.0);
    for (std::size_t i = 0; i < kOperands; ++i) {
      a[i] = Draw(rng, size, ~uint64_t{0xFFFFFF});
      b[i] = Draw(rng, size, ~uint64_t{0});
    }
  }
  static Extended Draw(std::mt19937_64& rng, std::uniform_real_distribution<double>& size,
                       uint64_t mask) {
    const field::ExtParts p{field::ExtKind::kFinite, (rng() & 1) != 0,
                            static_cast<int32_t>(size(rng)),
                            (rng() | field::kExtendedIntegerBit) & mask};
    return field::Compose(p);
  }
};

const Operands& TheOperands() {
  static const Operands operands;
  return operands;
}

template <typename Operation>
void RunOperation(benchmark::State& state, Operation operation) {
  const Operands& operands = TheOperands();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(operation(operands.a[i], operands.b[i]));
    i = (i + 1) & (kOperands - 1);
  }
  state.SetLabel(field::WorkingPrecisionName(field::kWorkingPrecision));
}

void BM_ExtAdd(benchmark::State& state) { RunOperation(state, field::ExtAdd); }
void BM_ExtSub(benchmark::State& state) { RunOperation(state, field::ExtSub); }
void BM_ExtMul(benchmark::State& state) { RunOperation(state, field::ExtMul); }
void BM_ExtDiv(benchmark::State& state) { RunOperation(state, field::ExtDiv); }
void BM_ExtSqrt(benchmark::State& state) {
  RunOperation(state, [](Extended a, Extended) { return field::ExtSqrt(field::ExtAbs(a)); });
}
void BM_ExtLess(benchmark::State& state) { RunOperation(state, field::ExtLess); }
void BM_ExtFromInt(benchmark::State& state) {
  RunOperation(state, [](Extended a, Extended) {
    return field::ExtFromInt(static_cast<int64_t>(field::Decompose(a).significand >> 48));
  });
}
void BM_ToReal6(benchmark::State& state) {
  RunOperation(state, [](Extended, Extended b) { return field::ToReal6(b); });
}

BENCHMARK(BM_ExtAdd);
BENCHMARK(BM_ExtSub);
BENCHMARK(BM_ExtMul);
BENCHMARK(BM_ExtDiv);
BENCHMARK(BM_ExtSqrt);
BENCHMARK(BM_ExtLess);
BENCHMARK(BM_ExtFromInt);
BENCHMARK(BM_ToReal6);

}  // namespace
