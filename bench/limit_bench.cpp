// A build beside the bare arithmetic it needs. BM_Count_* runs a build over
// counted arithmetic, instantiated here (field/build.h), and reports how many
// operations of each kind it made (cold: the first build with every
// distance still to be worked out; warm: the same build again), and
// BM_Limit_* then times that many operations alone, each kind in a loop of
// independent operations on operands of the build's sizes, with nothing else
// around them. Its time is the floor a build can come near; the counters
// give each kind's share, so the slowest step of a precision shows.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "bench/bench_fields.h"
#include "field/arithmetic.h"
#include "field/build.h"
#include "field/construction.h"
#include "field/field_state.h"
#include "field/operation_count.h"
#include "field/potential.h"
#include "field/real6.h"
#include "field/working_precision.h"

namespace {

using field::Extended;
using field::OperationCounts;
using Held = field::real6_detail::Storage;  // what a Real6 holds

// The operations of one build of the field, cold or warm.
OperationCounts CountBuild(const char* name, bool cold) {
  const bench::BenchField& f = bench::FieldNamed(name);
  bench::LoadField(f);
  field::NoCanvas canvas;
  field::ForgetDistances();
  if (!cold) field::BuildEquipotentials(canvas);  // the distances known
  field::State().StepOffset = {};
  field::State().LastBuildSlot = 0;
  field::CountedOperations() = {};
  field::BuildEquipotentialsOver<field::Counted<field::Arithmetic>>(canvas);
  return field::CountedOperations();
}

const OperationCounts& Counts(const char* name, bool cold) {
  static std::map<std::string, OperationCounts> known;
  const std::string key = std::string(name) + (cold ? " cold" : " warm");
  auto it = known.find(key);
  if (it == known.end()) it = known.emplace(key, CountBuild(name, cold)).first;
  return it->second;
}

// Operands of the sizes a build meets: distances from 10 to 700, charge
// factors up to a few thousand, sums of either sign with full significands,
// the squares whose roots are distances.
constexpr std::size_t kOperands = 1024;  // a power of two
struct Operands {
  std::array<Held, kOperands> distance, factor, sum, square;
  std::array<Extended, kOperands> full;  // 64-bit significands, as operations leave them
  Operands() {
    std::mt19937_64 rng(7);
    auto real = [&](double lo, double hi) {
      return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    for (std::size_t i = 0; i < kOperands; ++i) {
      const auto dx = static_cast<int32_t>(real(0, 600)), dy = static_cast<int32_t>(real(0, 360));
      square[i] = Hold(field::ExtFromInt(dx * dx + dy * dy + 101));
      distance[i] = Hold(field::ExtSqrt(field::ExtFromInt(dx * dx + dy * dy + 101)));
      factor[i] = Hold(field::ExtFromInt(static_cast<int64_t>(real(-3000, 3000)) * 100 + 1));
      sum[i] = Hold(field::ExtDiv(field::ExtFromInt(static_cast<int64_t>(real(-1e6, 1e6))),
                                  field::ExtFromInt(997)));
      full[i] = field::ExtDiv(field::ExtFromInt(static_cast<int64_t>(real(-1e6, 1e6))),
                              field::ExtFromInt(1009));
    }
  }
  // Rounded to a Real6 the way the bits do it.
  static Held Hold(Extended x) {
    return field::real6_detail::Store(field::FromReal6(field::ToReal6ByParts(x)));
  }
};

const Operands& TheOperands() {
  static const Operands operands;
  return operands;
}

Extended Load(const Held& h) { return field::real6_detail::Load(h); }

// n operations of one kind, independent of one another, each result kept.
template <typename Kernel>
double TimeKernel(uint64_t n, Kernel kernel) {
  const Operands& o = TheOperands();
  static std::array<Held, kOperands> out;
  const auto start = std::chrono::steady_clock::now();
  uint64_t done = 0;
  while (done < n) {
    const auto chunk = static_cast<std::size_t>(n - done < kOperands ? n - done : kOperands);
    for (std::size_t i = 0; i < chunk; ++i) out[i] = kernel(o, i);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    done += chunk;
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

Held Keep(Extended x) { return field::real6_detail::Store(x); }

struct KindTimes {
  double additions = 0, multiplications = 0, divisions = 0, square_roots = 0, comparisons = 0,
         roundings = 0;
  double Total() const {
    return additions + multiplications + divisions + square_roots + comparisons + roundings;
  }
};

// Every rounding in a build rounds the result of an addition (or, for a
// distance, of a root): the roundings are timed with an addition each, and
// the additions left over alone.
KindTimes TimeArithmetic(const OperationCounts& c) {
  KindTimes t;
  const uint64_t paired = c.roundings < c.additions ? c.roundings : c.additions;
  t.roundings = TimeKernel(paired, [](const Operands& o, std::size_t i) {
    return field::real6_detail::Store(
        field::FromReal6(field::ToReal6(field::ExtAdd(Load(o.sum[i]), o.full[i]))));
  });
  t.additions = TimeKernel(c.additions - paired, [](const Operands& o, std::size_t i) {
    return Keep(field::ExtAdd(Load(o.sum[i]), Load(o.factor[i])));
  });
  t.multiplications = TimeKernel(c.multiplications, [](const Operands& o, std::size_t i) {
    return Keep(field::ExtMul(Load(o.distance[i]), Load(o.distance[i ^ 1])));
  });
  t.divisions = TimeKernel(c.divisions, [](const Operands& o, std::size_t i) {
    return Keep(field::ExtDiv(Load(o.factor[i]), Load(o.distance[i])));
  });
  t.square_roots = TimeKernel(c.square_roots, [](const Operands& o, std::size_t i) {
    return Keep(field::ExtSqrt(Load(o.square[i])));
  });
  t.comparisons = TimeKernel(c.comparisons, [](const Operands& o, std::size_t i) {
    return Keep(field::ExtGreater(Load(o.distance[i]), Load(o.sum[i])) ? o.full[i] : o.full[i ^ 1]);
  });
  return t;
}

void SetCounts(benchmark::State& state, const OperationCounts& c) {
  state.counters["additions"] = static_cast<double>(c.additions);
  state.counters["multiplications"] = static_cast<double>(c.multiplications);
  state.counters["divisions"] = static_cast<double>(c.divisions);
  state.counters["square_roots"] = static_cast<double>(c.square_roots);
  state.counters["comparisons"] = static_cast<double>(c.comparisons);
  state.counters["roundings"] = static_cast<double>(c.roundings);
  // The share of each kind of result the fast path left to the exact path, in percent.
  auto fallback = [&state](const char* name, const field::FastAndExact& n) {
    if (n.fast + n.exact < 100) return;  // too few to say
    state.counters[name] =
        100.0 * static_cast<double>(n.exact) / static_cast<double>(n.fast + n.exact);
  };
  fallback("terms_exact_pct", c.terms);
  fallback("distances_exact_pct", c.distances);
  fallback("gaps_exact_pct", c.gaps);
  fallback("scores_exact_pct", c.scores);
  state.SetLabel(field::WorkingPrecisionName(field::kWorkingPrecision));
}

void BM_Count(benchmark::State& state, const char* name, bool cold) {
  for (auto _ : state) benchmark::DoNotOptimize(Counts(name, cold).divisions);
  SetCounts(state, Counts(name, cold));
}

void BM_Limit(benchmark::State& state, const char* name, bool cold) {
  const OperationCounts counts = Counts(name, cold);
  KindTimes sum;
  int64_t runs = 0;
  for (auto _ : state) {
    const KindTimes t = TimeArithmetic(counts);
    state.SetIterationTime(t.Total() / 1000.0);
    sum.additions += t.additions;
    sum.multiplications += t.multiplications;
    sum.divisions += t.divisions;
    sum.square_roots += t.square_roots;
    sum.comparisons += t.comparisons;
    sum.roundings += t.roundings;
    ++runs;
  }
  const double n = static_cast<double>(runs);
  // Milliseconds per build for each kind (the roundings with their additions).
  state.counters["add_ms"] = sum.additions / n;
  state.counters["mul_ms"] = sum.multiplications / n;
  state.counters["div_ms"] = sum.divisions / n;
  state.counters["sqrt_ms"] = sum.square_roots / n;
  state.counters["cmp_ms"] = sum.comparisons / n;
  state.counters["round_ms"] = sum.roundings / n;
  state.SetLabel(field::WorkingPrecisionName(field::kWorkingPrecision));
}

BENCHMARK_CAPTURE(BM_Count, DemoCold, "demo", true)->Iterations(1);
BENCHMARK_CAPTURE(BM_Count, DemoWarm, "demo", false)->Iterations(1);
BENCHMARK_CAPTURE(BM_Count, CrowdedCold, "crowded", true)->Iterations(1);
BENCHMARK_CAPTURE(BM_Count, CrowdedWarm, "crowded", false)->Iterations(1);
BENCHMARK_CAPTURE(BM_Count, HeavyCold, "heavy", true)->Iterations(1);
BENCHMARK_CAPTURE(BM_Count, HeavyWarm, "heavy", false)->Iterations(1);
BENCHMARK_CAPTURE(BM_Limit, DemoCold, "demo", true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Limit, DemoWarm, "demo", false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Limit, CrowdedCold, "crowded", true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Limit, CrowdedWarm, "crowded", false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
