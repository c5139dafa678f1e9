// Timings of whole builds: the demonstration at targets 100 and 0, one
// charge, and a crowded field of 18 charges whose lines fill DrawnPoints.
#include <benchmark/benchmark.h>

#include <vector>

#include "field/charge_table.h"
#include "field/construction.h"
#include "field/working_precision.h"

namespace {

void SetCharges(const std::vector<field::DemoCharge>& charges) {
  field::ResetChargeTable();
  for (const field::DemoCharge& c : charges) {
    field::PlaceCharge(c.x, c.y);
    field::State().ChargeTable.value[field::State().NextSlot] = c.value;
    field::CommitCharge();
  }
}

// Eighteen charges of alternating sign; at target 100 ten traces, several of
// them endless loops, fill all 5000 entries.
const std::vector<field::DemoCharge> kCrowded = {
    {11, 235, 192},  {-37, 506, 303}, {38, 387, 259},  {-41, 381, 378}, {32, 468, 197},
    {-42, 470, 326}, {46, 443, 338},  {-41, 180, 235}, {13, 208, 268},  {-48, 347, 230},
    {46, 311, 360},  {-26, 403, 225}, {15, 76, 307},   {-31, 140, 279}, {42, 284, 142},
    {-48, 541, 234}, {19, 312, 282},  {-13, 179, 367},
};

void RunBuilds(benchmark::State& state, int16_t target, int16_t expected_next_drawn) {
  field::NoCanvas canvas;
  for (auto _ : state) {
    // Each build as the first of a run: no step offset carried over.
    field::State().StepOffset = {};
    field::State().LastBuildSlot = 0;
    field::State().TargetPotential = target;
    field::BuildEquipotentials(canvas);
  }
  if (field::State().NextDrawn != expected_next_drawn) {
    state.SkipWithError("the build stored another number of points than expected");
  }
  state.counters["stored"] = field::State().NextDrawn - 1;
  state.SetLabel(field::WorkingPrecisionName(field::kWorkingPrecision));
}

void BM_DemoTarget100(benchmark::State& state) {
  field::ResetChargeTable();
  field::LoadDemoCharges();
  RunBuilds(state, 100, 579);
}

void BM_DemoTarget0(benchmark::State& state) {
  field::ResetChargeTable();
  field::LoadDemoCharges();
  RunBuilds(state, 0, 903);
}

void BM_OneCharge(benchmark::State& state) {
  SetCharges({{30, 300, 200}});
  RunBuilds(state, 100, 169);
}

void BM_CrowdedFillsDrawnPoints(benchmark::State& state) {
  SetCharges(kCrowded);
  RunBuilds(state, 100, field::kDrawnCapacity + 1);
}

BENCHMARK(BM_DemoTarget100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoTarget0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCharge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdedFillsDrawnPoints)->Unit(benchmark::kMillisecond);

}  // namespace
