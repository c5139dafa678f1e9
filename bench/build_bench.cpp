// Timings of whole builds, warm (the distances known from the builds
// before): the demonstration at its two worked targets, one charge, and a
// crowded field of 18 charges whose lines fill DrawnPoints. BM_Build sets
// the demonstration and the heavy field (17 charges, 5000 points) cold (every
// distance forgotten before each build) and warm, with the sums' fast path
// and with the exact path alone.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_fields.h"
#include "field/construction.h"
#include "field/field_state.h"
#include "field/linked_precision.h"

namespace {

void RunBuilds(benchmark::State& state, const char* name) {
  const bench::BenchField& f = bench::FieldNamed(name);
  bench::LoadField(f);
  field::NoCanvas canvas;
  for (auto _ : state) {
    // Each build as the first of a run: no step offset carried over.
    field::State().StepOffset = {};
    field::State().LastBuildSlot = 0;
    field::BuildEquipotentials(canvas);
  }
  if (field::State().NextDrawn != f.next_drawn) {
    state.SkipWithError("the build stored another number of points than expected");
  }
  state.counters["stored"] = field::State().NextDrawn - 1;
  state.SetLabel(field::LinkedPrecisionName());
}

void BM_Build(benchmark::State& state, const char* name, bool cold, bool fast) {
  const bench::BenchField& f = bench::FieldNamed(name);
  bench::LoadField(f);
  field::SetFastPath(fast);
  field::NoCanvas canvas;
  field::BuildEquipotentials(canvas);  // the distances known, the pages touched
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      field::ForgetDistances();
      state.ResumeTiming();
    }
    field::State().StepOffset = {};
    field::State().LastBuildSlot = 0;
    field::BuildEquipotentials(canvas);
  }
  if (field::State().NextDrawn != f.next_drawn) {
    state.SkipWithError("the build stored another number of points than expected");
  }
  state.SetLabel(std::string(field::LinkedPrecisionName()) +
                 (field::FastPathIsOn() ? ", fast path" : ", exact"));
  field::SetFastPath(true);
}

void BM_DemoTarget100(benchmark::State& state) { RunBuilds(state, "demo"); }
void BM_DemoTarget0(benchmark::State& state) { RunBuilds(state, "demo0"); }
void BM_OneCharge(benchmark::State& state) { RunBuilds(state, "one"); }
void BM_CrowdedFillsDrawnPoints(benchmark::State& state) { RunBuilds(state, "crowded"); }

BENCHMARK(BM_DemoTarget100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoTarget0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCharge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdedFillsDrawnPoints)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, DemoWarmFast, "demo", false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, DemoWarmExact, "demo", false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, DemoColdFast, "demo", true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, DemoColdExact, "demo", true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, HeavyWarmFast, "heavy", false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, HeavyWarmExact, "heavy", false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, HeavyColdFast, "heavy", true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, HeavyColdExact, "heavy", true, false)->Unit(benchmark::kMillisecond);

}  // namespace
