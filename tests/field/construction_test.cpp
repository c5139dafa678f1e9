// Known builds, point for point: seeds in scan order, trace
// lengths and ends, the stored list, and every pixel class of the picture.
#include "field/construction.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "build_fixture.h"
#include "field/charge_table.h"

namespace {

using field_test::BuildLog;
using field_test::BuildTest;
using field_test::Charge;
using field_test::PictureCanvas;
using field_test::SetCharges;

enum class Ending { kClosed, kTop, kBottom, kRight };

struct ExpectedTrace {
  int16_t seed_x, seed_y, steps;
  Ending ending;
  int16_t end_x = -1, end_y = -1;  // where the known build ends, when given
};

struct Scenario {
  const char* name;
  bool demo;                    // the demonstration charges, else `charges`
  std::vector<Charge> charges;  // in slot order
  int16_t target;
  std::vector<ExpectedTrace> traces;
  int16_t next_drawn;
};

const Scenario kScenarios[] = {
    {"demonstration, target 100",
     true,
     {},
     100,
     {{78, 258, 113, Ending::kClosed},
      {129, 144, 111, Ending::kClosed},
      {309, 162, 73, Ending::kClosed},
      {339, 306, 132, Ending::kClosed},
      {426, 243, 149, Ending::kClosed}},
     579},
    {"demonstration, target 0",
     true,
     {},
     0,
     {{21, 360, 383, Ending::kTop},
      {303, 150, 147, Ending::kClosed},
      {303, 321, 81, Ending::kBottom},
      {306, 309, 291, Ending::kTop}},
     1 + 383 + 147 + 81 + 291},
    {"one charge at (300, 200)",
     false,
     {{30, 300, 200}},
     100,
     {{270, 195, 168, Ending::kClosed}},
     169},
    {"one charge at (600, 300)",
     false,
     {{30, 600, 300}},
     100,
     {{570, 294, 58, Ending::kRight, 621, 279}, {570, 306, 58, Ending::kRight, 621, 321}},
     117},
    {"+50 and -50 with target 0", false, {{50, 250, 220}, {-50, 390, 220}}, 0, {}, 1},
    {"empty table", false, {}, 100, {}, 1},
    {"empty table, target 0", false, {}, 0, {}, 1},
};

bool StrictlyInside(int x, int y) { return 20 < x && x < 620 && 40 < y && y < 400; }

std::string Where(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

void LoadScenario(const Scenario& s) {
  if (s.demo) {
    field::ResetChargeTable();
    field::LoadDemoCharges();
  } else {
    SetCharges({});
    for (const Charge& c : s.charges) {
      field::PlaceCharge(c.x, c.y);
      field::State().ChargeTable.value[field::State().NextSlot] = c.value;
      field::CommitCharge();
    }
  }
}

// The progress axes a whole scan leaves, and the colour left current.
void ExpectFinishedAxes(const PictureCanvas& screen) {
  using field::Ink;
  for (int x = 18; x <= 621; ++x) ASSERT_EQ(screen.At(x, 402), Ink::kProgressMark) << Where(x, 402);
  EXPECT_NE(screen.At(17, 402), Ink::kProgressMark);
  EXPECT_NE(screen.At(622, 402), Ink::kProgressMark);
  for (int y = 40; y <= 400; ++y) {
    ASSERT_EQ(screen.At(18, y), y >= 123 && y <= 396 ? Ink::kProgressMark : Ink::kAxis)
        << Where(18, y);
  }
  EXPECT_EQ(screen.current(), Ink::kProgressMark);
}

// Light green is exactly the seeds and the stored points strictly inside the field.
void ExpectLinePixels(const PictureCanvas& screen, const BuildLog& log) {
  std::set<std::pair<int, int>> green;
  for (const field::TraceEnd& t : log.traces) green.insert({t.seed_x, t.seed_y});
  for (int k = 1; k < field::State().NextDrawn; ++k) {
    const int x = field::State().DrawnPoints.x[k], y = field::State().DrawnPoints.y[k];
    if (StrictlyInside(x, y)) green.insert({x, y});
  }
  for (int y = 0; y < PictureCanvas::kHeight; ++y) {
    for (int x = 0; x < PictureCanvas::kWidth; ++x) {
      ASSERT_EQ(screen.At(x, y) == field::Ink::kLine, green.count({x, y}) == 1) << Where(x, y);
    }
  }
}

TEST_F(BuildTest, WorkedExamples) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    SetUp();
    LoadScenario(s);
    const BuildLog log = Build(s.target);

    ASSERT_EQ(log.traces.size(), s.traces.size());
    int16_t entry = 1;  // each trace's first entry in DrawnPoints
    for (size_t t = 0; t < s.traces.size(); ++t) {
      const ExpectedTrace& want = s.traces[t];
      const field::TraceEnd& got = log.traces[t];
      SCOPED_TRACE("trace from " + Where(want.seed_x, want.seed_y));
      EXPECT_EQ(got.seed_x, want.seed_x);
      EXPECT_EQ(got.seed_y, want.seed_y);
      EXPECT_EQ(got.steps, want.steps);
      EXPECT_FALSE(got.list_full);
      switch (want.ending) {
        case Ending::kClosed:
          EXPECT_TRUE(std::abs(got.end_x - got.seed_x) < 2 && std::abs(got.end_y - got.seed_y) < 2);
          break;
        case Ending::kTop:
          EXPECT_LT(got.end_y, 40);
          break;
        case Ending::kBottom:
          EXPECT_GT(got.end_y, 400);
          break;
        case Ending::kRight:
          EXPECT_GT(got.end_x, 620);
          break;
      }
      if (want.end_x >= 0) {
        EXPECT_EQ(Where(got.end_x, got.end_y), Where(want.end_x, want.end_y));
      }

      // The first step stays on the seed, weighing only it; the second weighs
      // all eight neighbours and every later one seven.
      const std::vector<field::TraceStep>& steps = log.steps[t];
      ASSERT_EQ(steps.size(), static_cast<size_t>(want.steps));
      EXPECT_EQ(Where(field::State().DrawnPoints.x[entry], field::State().DrawnPoints.y[entry]),
                Where(want.seed_x, want.seed_y));
      EXPECT_EQ(steps[0].weighed, 1);
      if (steps.size() > 1) {
        EXPECT_EQ(steps[1].weighed, 8);
      }
      for (size_t k = 2; k < steps.size(); ++k) ASSERT_EQ(steps[k].weighed, 7) << "step " << k + 1;
      // Every step stored its point, the last one included.
      for (size_t k = 0; k < steps.size(); ++k) {
        ASSERT_EQ(Where(field::State().DrawnPoints.x[static_cast<size_t>(entry) + k],
                        field::State().DrawnPoints.y[static_cast<size_t>(entry) + k]),
                  Where(steps[k].x, steps[k].y));
      }
      entry = static_cast<int16_t>(entry + want.steps);
    }
    EXPECT_EQ(field::State().NextDrawn, s.next_drawn);
    EXPECT_EQ(field::State().NextDrawn, entry);
    EXPECT_EQ(field::State().LastBuildSlot, field::State().NextSlot);
    ExpectFinishedAxes(canvas_);
    ExpectLinePixels(canvas_, log);
  }
}

TEST_F(BuildTest, BorderPointsEndTheTraceUnplottedButStored) {
  SetCharges({{30, 600, 300}});
  const BuildLog log = Build(100);
  // On its way out the line passes x = 620, which continues the trace unplotted.
  bool passed_border = false;
  for (int k = 1; k < field::State().NextDrawn; ++k) {
    const int x = field::State().DrawnPoints.x[k], y = field::State().DrawnPoints.y[k];
    if (x == 620) {
      passed_border = true;
      EXPECT_NE(canvas_.At(x, y), field::Ink::kLine) << Where(x, y);
    }
  }
  EXPECT_TRUE(passed_border);
  EXPECT_EQ(canvas_.At(621, 279), std::nullopt);
}

TEST_F(BuildTest, ASeedInTheLastColumnStoresOneEntry) {
  SetCharges({{30, 614, 151}});
  const BuildLog log = Build(200);
  ASSERT_EQ(log.traces.size(), 2u);
  const field::TraceEnd& last = log.traces[1];
  EXPECT_EQ(Where(last.seed_x, last.seed_y), Where(621, 138));
  EXPECT_EQ(last.steps, 1);
  EXPECT_EQ(Where(field::State().DrawnPoints.x[field::State().NextDrawn - 1],
                  field::State().DrawnPoints.y[field::State().NextDrawn - 1]),
            Where(621, 138));
  // Plotted by the trace's first action, one pixel right of the field.
  EXPECT_EQ(canvas_.At(621, 138), field::Ink::kLine);
}

TEST_F(BuildTest, RepaintPreviousLinesOnlyWithTheSameChargeCount) {
  field::LoadDemoCharges();
  Build(0);
  const int16_t stored = field::State().NextDrawn;
  std::set<std::pair<int, int>> points;
  bool outside = false;
  for (int k = 1; k < stored; ++k) {
    points.insert({field::State().DrawnPoints.x[k], field::State().DrawnPoints.y[k]});
    outside |= !StrictlyInside(field::State().DrawnPoints.x[k], field::State().DrawnPoints.y[k]);
  }
  ASSERT_TRUE(outside);  // the traces that left the field stored their last points

  // A fresh workbench: every stored point comes back light red, in or out of the field.
  const auto expect_all_repainted = [&] {
    canvas_.Clear();
    field::RepaintPreviousLines(canvas_);
    EXPECT_EQ(canvas_.Count(field::Ink::kPreviousLine), static_cast<int>(points.size()));
    for (const auto& [x, y] : points)
      ASSERT_EQ(canvas_.At(x, y), field::Ink::kPreviousLine) << Where(x, y);
    EXPECT_EQ(field::State().NextDrawn, stored);
  };
  expect_all_repainted();

  // Other charges, as many: only the count is compared.
  field::DeleteCharge(1);
  field::PlaceCharge(500, 100);
  field::State().ChargeTable.value[field::State().NextSlot] = -7;
  field::CommitCharge();
  expect_all_repainted();

  // One charge more: nothing.
  canvas_.Clear();
  field::PlaceCharge(500, 100);
  field::CommitCharge();
  field::RepaintPreviousLines(canvas_);
  EXPECT_EQ(canvas_.Count(field::Ink::kPreviousLine), 0);
  EXPECT_EQ(field::State().NextDrawn, stored);
}

TEST_F(BuildTest, BuildingTwiceDrawsTheNewLinesOverTheOld) {
  field::LoadDemoCharges();
  Build(0);
  canvas_.Clear();
  field::RepaintPreviousLines(canvas_);
  const BuildLog second = Build(0);
  // The same lines again: only the stored points the tracer never plots stay red.
  int unplotted = 0;
  std::set<std::pair<int, int>> seen;
  for (int k = 1; k < field::State().NextDrawn; ++k) {
    const int x = field::State().DrawnPoints.x[k], y = field::State().DrawnPoints.y[k];
    if (!StrictlyInside(x, y) && seen.insert({x, y}).second) ++unplotted;
  }
  EXPECT_EQ(field::State().NextDrawn, 903);
  EXPECT_GT(unplotted, 0);
  EXPECT_EQ(canvas_.Count(field::Ink::kPreviousLine), unplotted);
  ExpectLinePixels(canvas_, second);
}

// The trace potentials a build keeps are its own charges': a build after
// the charges changed works each anew. Twice the charge and twice the
// target trace nearly the same pixels, each at twice the potential, so a
// potential kept from that build would send the next astray.
TEST_F(BuildTest, ABuildAfterTheChargesChangedTakesNoPotentialFromTheBuildBefore) {
  const auto stored = [] {
    std::vector<std::string> points;
    for (int k = 1; k < field::State().NextDrawn; ++k)
      points.push_back(Where(field::State().DrawnPoints.x[k], field::State().DrawnPoints.y[k]));
    return points;
  };
  SetCharges({{30, 300, 200}});
  const BuildLog fresh = Build(100);
  const std::vector<std::string> fresh_points = stored();
  ASSERT_EQ(fresh.traces.size(), 1u);
  ASSERT_EQ(fresh.traces[0].steps, 168);

  SetUp();
  SetCharges({{60, 300, 200}});
  Build(200);
  field::State().ChargeTable.value[1] = 30;
  canvas_.Clear();
  const BuildLog again = Build(100);
  ASSERT_EQ(again.traces.size(), 1u);
  EXPECT_EQ(again.traces[0].steps, 168);
  EXPECT_EQ(stored(), fresh_points);
  ExpectLinePixels(canvas_, again);
}

// Eighteen charges whose traces, several of them endless loops, need more
// than the 5000 entries of DrawnPoints.
const std::vector<Charge> kCrowded = {
    {11, 235, 192},  {-37, 506, 303}, {38, 387, 259},  {-41, 381, 378}, {32, 468, 197},
    {-42, 470, 326}, {46, 443, 338},  {-41, 180, 235}, {13, 208, 268},  {-48, 347, 230},
    {46, 311, 360},  {-26, 403, 225}, {15, 76, 307},   {-31, 140, 279}, {42, 284, 142},
    {-48, 541, 234}, {19, 312, 282},  {-13, 179, 367},
};

TEST_F(BuildTest, AFullListEndsTheBuild) {
  SetCharges({});
  for (const Charge& c : kCrowded) {
    field::PlaceCharge(c.x, c.y);
    field::State().ChargeTable.value[field::State().NextSlot] = c.value;
    field::CommitCharge();
  }
  const BuildLog log = Build(100);
  EXPECT_EQ(field::State().NextDrawn, field::kDrawnCapacity + 1);
  ASSERT_FALSE(log.traces.empty());
  // Only the last trace met the full list, at the step that found no room;
  // no scan point was looked at after it.
  for (size_t t = 0; t + 1 < log.traces.size(); ++t) EXPECT_FALSE(log.traces[t].list_full);
  EXPECT_TRUE(log.traces.back().list_full);
  int steps = 0;
  for (const field::TraceEnd& t : log.traces) steps += t.steps;
  EXPECT_EQ(steps, field::kDrawnCapacity + 1);
  EXPECT_NE(canvas_.At(621, 402), field::Ink::kProgressMark);
  // Every point of the picture is still a stored one.
  ExpectLinePixels(canvas_, log);
}

TEST_F(BuildTest, StepOffsetOutlivesTracesAndBuilds) {
  // With a strong charge 8 pixels from the seed (270, 195) the seed's own
  // trace score cannot beat the initial best: its first step moves by the
  // offset the previous trace accepted last.
  SetCharges({{30, 300, 200}, {200, 262, 195}});
  const BuildLog log = Build(100);
  bool seen = false;
  for (size_t t = 1; t < log.traces.size(); ++t) {
    if (log.traces[t].seed_x != 270 || log.traces[t].seed_y != 195) continue;
    seen = true;
    const field::TraceStep& first = log.steps[t][0];
    const field::Offset previous = log.steps[t - 1].back().offset;
    EXPECT_EQ(first.offset.x, previous.x);
    EXPECT_EQ(first.offset.y, previous.y);
    EXPECT_EQ(Where(first.x, first.y), Where(270 + previous.x, 195 + previous.y));
    EXPECT_TRUE(previous.x != 0 || previous.y != 0);
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(field::State().StepOffset.x, log.steps.back().back().offset.x);
  EXPECT_EQ(field::State().StepOffset.y, log.steps.back().back().offset.y);

  // A build that traces nothing leaves it as it was; the reset clears it.
  SetCharges({});
  field::State().StepOffset = {1, -1};
  Build(100);
  EXPECT_EQ(field::State().StepOffset.x, 1);
  EXPECT_EQ(field::State().StepOffset.y, -1);
  EXPECT_EQ(field::State().LastBuildSlot, 1);
  field::ResetField();
  EXPECT_EQ(field::State().StepOffset.x, 0);
  EXPECT_EQ(field::State().StepOffset.y, 0);
  EXPECT_EQ(field::State().LastBuildSlot, 0);
  EXPECT_EQ(field::State().TargetPotential, 0);
}

// Charges of 61 at (264, 168) and -66 at (239, 168), target 303: the first
// seed, (243, 168), lies four pixels from the negative charge, and its trace
// circles the seed in a loop of three pixels, never more than one pixel
// away. Only the step count keeps it going until its eleventh step, where it
// closes.
TEST_F(BuildTest, ATraceClosesAtItsEleventhStepAtTheEarliest) {
  SetCharges({{61, 264, 168}, {-66, 239, 168}});
  const BuildLog log = Build(303);
  ASSERT_EQ(log.traces.size(), 2u);
  const field::TraceEnd& first = log.traces[0];
  EXPECT_EQ(Where(first.seed_x, first.seed_y), Where(243, 168));
  EXPECT_EQ(first.steps, 11);
  EXPECT_EQ(Where(first.end_x, first.end_y), Where(244, 168));
  ASSERT_EQ(log.steps[0].size(), 11u);
  for (const field::TraceStep& s : log.steps[0]) {
    EXPECT_LT(std::abs(s.x - 243), 2) << "step " << s.step_count;
    EXPECT_LT(std::abs(s.y - 168), 2) << "step " << s.step_count;
  }
  const field::TraceEnd& second = log.traces[1];
  EXPECT_EQ(Where(second.seed_x, second.seed_y), Where(267, 156));
  EXPECT_EQ(second.steps, 64);
  EXPECT_EQ(Where(second.end_x, second.end_y), Where(266, 157));
  EXPECT_EQ(field::State().NextDrawn, 1 + 11 + 64);
}

}  // namespace
