#pragma once
// A fresh field state, a canvas that keeps the picture a build draws, and a
// build run under an observer that records its seeds, steps and trace ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "field/build_observer.h"
#include "field/charge_table.h"
#include "field/construction.h"
#include "field/field_state.h"

namespace field_test {

struct Charge {
  int16_t value, x, y;
};

// The table holds exactly these charges, in this slot order.
inline void SetCharges(std::initializer_list<Charge> charges) {
  field::ResetChargeTable();
  for (const Charge& c : charges) {
    field::PlaceCharge(c.x, c.y);
    field::State().ChargeTable.value[field::State().NextSlot] = c.value;
    field::CommitCharge();
  }
}

struct BuildLog {
  std::vector<field::TraceEnd> traces;
  std::vector<std::vector<field::TraceStep>> steps;  // per trace
};

// The picture a build draws, as the ink of each screen pixel. The build draws
// only lines along a row or a column, which the canvas plots end to end;
// points off the screen are clipped, as on the screen.
class PictureCanvas : public field::BuildCanvas {
 public:
  static constexpr int kWidth = 640, kHeight = 480;

  void SetColor(field::Ink ink) override { current_ = ink; }
  void Line(int x1, int y1, int x2, int y2) override {
    if (!current_) ADD_FAILURE() << "a line before any colour was set";
    if (x1 != x2 && y1 != y2) ADD_FAILURE() << "a slanted line";
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
      for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) Plot(x, y, *current_);
    }
  }
  void PutPixel(int x, int y, field::Ink ink) override { Plot(x, y, ink); }

  // Nothing drawn there yet: nullopt.
  std::optional<field::Ink> At(int x, int y) const {
    const uint8_t p = pixels_[static_cast<std::size_t>(y * kWidth + x)];
    if (p == kBlank) return std::nullopt;
    return static_cast<field::Ink>(p);
  }
  int Count(field::Ink ink) const {
    int n = 0;
    for (uint8_t p : pixels_) n += p == static_cast<uint8_t>(ink);
    return n;
  }
  // The ink left current.
  std::optional<field::Ink> current() const { return current_; }
  void Clear() { *this = PictureCanvas{}; }

 private:
  static constexpr uint8_t kBlank = 0xFF;
  void Plot(int x, int y, field::Ink ink) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    pixels_[static_cast<std::size_t>(y * kWidth + x)] = static_cast<uint8_t>(ink);
  }
  std::array<uint8_t, kWidth* kHeight> pixels_ = Blank();
  std::optional<field::Ink> current_;
  static std::array<uint8_t, kWidth * kHeight> Blank() {
    std::array<uint8_t, kWidth * kHeight> a;
    a.fill(kBlank);
    return a;
  }
};

class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_.Clear();
    field::ResetField();
  }
  void TearDown() override { field::SetBuildObserver(nullptr); }

  // BuildEquipotentials for the target, recording what it did.
  BuildLog Build(int16_t target) {
    BuildLog log;
    field::BuildObserver observer;
    observer.seed = [&](int16_t, int16_t) { log.steps.emplace_back(); };
    observer.step = [&](const field::TraceStep& s) { log.steps.back().push_back(s); };
    observer.trace_end = [&](const field::TraceEnd& e) { log.traces.push_back(e); };
    field::SetBuildObserver(&observer);
    field::State().TargetPotential = target;
    field::BuildEquipotentials(canvas_);
    field::SetBuildObserver(nullptr);
    return log;
  }

  PictureCanvas canvas_;
};

}  // namespace field_test
