// The sums' own operations, one at a time, with the fast path and with the
// exact path alone: a potential term, a slope term, a distance and a seed
// gap, on operands of the sizes the demonstration meets. It asks the field
// library only what potential_real6.h and linked_precision.h declare, so it
// compiles once and links into each precision's equipot_bench.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "field/linked_precision.h"
#include "field/potential_real6.h"
#include "field/real6_value.h"

namespace {

using field::Real6;

constexpr std::size_t kOperands = 1024;  // a power of two

// ToReal6(n / d), as a potential term added to a zero sum stores it.
Real6 Quotient(int32_t n, int32_t d) {
  return field::AddPotentialTerm(Real6(), field::IntToReal6(n), field::IntToReal6(d));
}

// Sums of either sign up to a few thousand, charge factors 100 Q and 95 Q
// for |Q| up to 50, distances beyond the cut-off from the field's offsets.
struct Operands {
  std::array<Real6, kOperands> sum, coulomb_q, slope_q, r, potential;
  std::array<int16_t, kOperands> dx, dy;
  Operands() {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> charge(1, 50), x(0, 600), y(0, 360);
    std::uniform_real_distribution<double> size(-3000.0, 3000.0), near(50.0, 150.0);
    for (std::size_t i = 0; i < kOperands; ++i) {
      const int q = (rng() & 1) ? charge(rng) : -charge(rng);
      coulomb_q[i] = field::IntToReal6(100 * q);
      slope_q[i] = field::IntToReal6(95 * q);
      sum[i] = Quotient(static_cast<int32_t>(size(rng) * 7), 7 * 997);
      potential[i] = Quotient(static_cast<int32_t>(near(rng) * 1013), 1013);
      do {
        dx[i] = static_cast<int16_t>(x(rng));
        dy[i] = static_cast<int16_t>(y(rng));
      } while (dx[i] * dx[i] + dy[i] * dy[i] <= 100);
      r[i] = field::ChargeDistance(dx[i], dy[i]);
    }
  }
};

const Operands& TheOperands() {
  static const Operands operands;
  return operands;
}

template <typename Operation>
void RunTerm(benchmark::State& state, bool fast, Operation operation) {
  const Operands& o = TheOperands();
  field::SetFastPath(fast);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(operation(o, i));
    i = (i + 1) & (kOperands - 1);
  }
  state.SetLabel(std::string(field::LinkedPrecisionName()) +
                 (field::FastPathIsOn() ? ", fast path" : ", exact"));
  field::SetFastPath(true);
}

void BM_PotentialTerm(benchmark::State& state, bool fast) {
  RunTerm(state, fast, [](const Operands& o, std::size_t i) {
    return field::AddPotentialTerm(o.sum[i], o.coulomb_q[i], o.r[i]);
  });
}
void BM_SlopeTerm(benchmark::State& state, bool fast) {
  RunTerm(state, fast, [](const Operands& o, std::size_t i) {
    return field::AddSlopeTerm(o.sum[i], o.slope_q[i], o.r[i]);
  });
}
void BM_Distance(benchmark::State& state, bool fast) {
  RunTerm(state, fast,
          [](const Operands& o, std::size_t i) { return field::ChargeDistance(o.dx[i], o.dy[i]); });
}
void BM_SeedGap(benchmark::State& state, bool fast) {
  const Real6 target = field::IntToReal6(100);
  RunTerm(state, fast, [target](const Operands& o, std::size_t i) {
    return field::SeedGap(target, o.potential[i]);
  });
}

BENCHMARK_CAPTURE(BM_PotentialTerm, Fast, true);
BENCHMARK_CAPTURE(BM_PotentialTerm, Exact, false);
BENCHMARK_CAPTURE(BM_SlopeTerm, Fast, true);
BENCHMARK_CAPTURE(BM_SlopeTerm, Exact, false);
BENCHMARK_CAPTURE(BM_Distance, Fast, true);
BENCHMARK_CAPTURE(BM_Distance, Exact, false);
BENCHMARK_CAPTURE(BM_SeedGap, Fast, true);
BENCHMARK_CAPTURE(BM_SeedGap, Exact, false);

}  // namespace
