#pragma once
// A fresh program state with graphics over a bare framebuffer, and a build
// run under an observer that records its seeds, steps and trace ends.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "field/build_observer.h"
#include "field/charge_table.h"
#include "field/construction.h"
#include "gfx/graphics.h"

namespace field_test {

struct Charge {
  int16_t value, x, y;
};

// The table holds exactly these charges, in this slot order.
inline void SetCharges(std::initializer_list<Charge> charges) {
  field::ResetChargeTable();
  for (const Charge& c : charges) {
    field::PlaceCharge(c.x, c.y);
    field::ChargeTable.value[field::NextSlot] = c.value;
    field::CommitCharge();
  }
}

struct BuildLog {
  std::vector<field::TraceEnd> traces;
  std::vector<std::vector<field::TraceStep>> steps;  // per trace
};

class FramebufferDisplay : public gfx::Display {
 public:
  bool Open() override { return true; }
  void Close() override {}
};

class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::ResetGraphics();
    gfx::SetDisplay(&display_);
    gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, EQUIPOT_RESOURCE_BUILD_DIR);
    ASSERT_TRUE(gfx::State().initialised) << "resources in " << EQUIPOT_RESOURCE_BUILD_DIR;
    field::ResetChargeTable();
    field::ResetConstruction();
  }
  void TearDown() override {
    field::SetBuildObserver(nullptr);
    gfx::SetDisplay(nullptr);
    gfx::ResetGraphics();
  }

  // BuildEquipotentials for the target, recording what it did.
  static BuildLog Build(int16_t target) {
    BuildLog log;
    field::BuildObserver observer;
    observer.seed = [&](int16_t, int16_t) { log.steps.emplace_back(); };
    observer.step = [&](const field::TraceStep& s) { log.steps.back().push_back(s); };
    observer.trace_end = [&](const field::TraceEnd& e) { log.traces.push_back(e); };
    field::SetBuildObserver(&observer);
    field::TargetPotential = target;
    field::BuildEquipotentials();
    field::SetBuildObserver(nullptr);
    return log;
  }

  static int CountColour(int colour) {
    int n = 0;
    for (uint8_t p : gfx::Screen().pixels) n += p == colour;
    return n;
  }

  FramebufferDisplay display_;
};

}  // namespace field_test
