// The build held to a plain one written straight from its algorithm, on many
// random fields: no cache, no index, every distance worked out anew, the
// near test a pass over the whole list, the six-byte rounding done on the
// bits. Whatever the program does to be fast must leave the same stored
// points, the same canvas calls in the same order, the same StepOffset and
// LastBuildSlot, and the same sums at any pixel.
//
// A few hundred fields by default; EQUIPOT_REFERENCE_FIELDS=N for a long run,
// EQUIPOT_REFERENCE_SEED=S to start from another seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "field/build_canvas.h"
#include "field/charge_table.h"
#include "field/construction.h"
#include "field/field_state.h"
#include "field/potential.h"
#include "field/real6.h"
#include "field/working_precision.h"
#include "tests/field/single_point.h"

namespace {

using field::Extended;

// ---- The plain build ------------------------------------------------------

namespace plain {

// The six-byte rounding on the bits of the working-precision value: the
// upper 40 bits of the significand, plus one when the first dropped bit is
// set; zero below 2^-128. The result is the value the six bytes stand for.
// Overflow cannot occur on the fields tested here; it is reported as a NaN.
Extended Round6(Extended x) {
  const field::ExtParts p = field::Decompose(x);
  if (p.kind == field::ExtKind::kZero) return field::ExtFromInt(0);
  if (p.kind != field::ExtKind::kFinite) return field::Compose({field::ExtKind::kNaN});
  if (p.exponent < -128) return field::ExtFromInt(0);
  uint64_t k = p.significand >> 24;
  if ((p.significand >> 23) & 1) k += 1;
  int exponent = p.exponent;
  if (k == uint64_t{1} << 40) {
    k = uint64_t{1} << 39;
    exponent += 1;
  }
  if (exponent >= 127) return field::Compose({field::ExtKind::kNaN});
  return field::Compose({field::ExtKind::kFinite, p.negative, exponent, k << 24});
}

Extended Int(int32_t n) { return field::ExtFromInt(n); }

struct ChargeAt {
  int16_t value, x, y;
};

struct Machine {
  std::vector<ChargeAt> charges;  // slot order
  std::vector<std::pair<int16_t, int16_t>> drawn;
  int16_t target = 0;
  int16_t last_build_slot = 0;
  int8_t step_x = 0, step_y = 0;
  int16_t NextSlot() const { return static_cast<int16_t>(charges.size() + 1); }
};

Extended Distance(int16_t px, int16_t py, const ChargeAt& c) {
  const Extended dx = Int(static_cast<int16_t>(px - c.x));
  const Extended dy = Int(static_cast<int16_t>(py - c.y));
  return Round6(field::ExtSqrt(field::ExtAdd(field::ExtMul(dx, dx), field::ExtMul(dy, dy))));
}

struct Sums {
  Extended p, s;
};

Sums Scan(const Machine& m, int16_t px, int16_t py) {
  const Extended hundred = Int(100);
  const Extended slope = field::Compose({field::ExtKind::kFinite, false, -1, 0xF333333333333333});
  Sums sums{Int(0), Int(0)};
  for (const ChargeAt& c : m.charges) {
    const Extended r = Distance(px, py, c);
    if (!field::ExtGreater(r, Int(10))) continue;
    const Extended q = Int(c.value);
    sums.p = Round6(field::ExtAdd(sums.p, field::ExtDiv(field::ExtMul(hundred, q), r)));
    const Extended b = field::ExtMul(field::ExtMul(hundred, slope), q);
    const Extended d = field::ExtDiv(b, field::ExtMul(r, r));
    sums.s = Round6(field::ExtAdd(sums.s, d));
  }
  return sums;
}

Extended Trace(const Machine& m, int16_t px, int16_t py) {
  Extended p = Int(0);
  for (const ChargeAt& c : m.charges) {
    const Extended r = Distance(px, py, c);
    if (!field::ExtGreater(r, Int(5))) continue;
    p = Round6(field::ExtAdd(p, field::ExtDiv(field::ExtMul(Int(100), Int(c.value)), r)));
  }
  return p;
}

void RepaintPrevious(const Machine& m, field::BuildCanvas& canvas) {
  if (m.NextSlot() != m.last_build_slot) return;
  for (const auto& [x, y] : m.drawn) canvas.PutPixel(x, y, field::Ink::kPreviousLine);
}

// Returns false when the list had no room for a step's point.
bool TraceLine(Machine& m, field::BuildCanvas& canvas, Extended t, Extended d0, int16_t sx,
               int16_t sy) {
  canvas.PutPixel(sx, sy, field::Ink::kLine);
  int16_t cx = sx, cy = sy;
  int16_t step_count = 1;
  int back_x = 0, back_y = 0;
  for (;;) {
    const Extended initial =
        Round6(field::ExtAdd(field::ExtMul(d0, Int(1000)), field::ExtFromSingle(1000.0f)));
    Extended best = initial;
    bool recently = false;
    const std::size_t n = m.drawn.size();
    for (std::size_t k = n >= 10 ? n - 10 : 0; k < n; ++k) {
      if (m.drawn[k].first == cx && m.drawn[k].second == cy) recently = true;
    }
    for (int ox = -1; ox <= 1; ++ox) {
      for (int oy = -1; oy <= 1; ++oy) {
        const bool special = (ox == back_x && oy == back_y) || (ox == 0 && oy == 0);
        if (recently == special) continue;
        const Extended p = Trace(m, static_cast<int16_t>(cx + ox), static_cast<int16_t>(cy + oy));
        const Extended s = field::ExtAbs(field::ExtSub(field::ExtAbs(t), field::ExtAbs(p)));
        if (field::ExtLess(s, best)) {
          best = Round6(s);
          m.step_x = static_cast<int8_t>(ox);
          m.step_y = static_cast<int8_t>(oy);
        }
      }
    }
    cx = static_cast<int16_t>(cx + m.step_x);
    cy = static_cast<int16_t>(cy + m.step_y);
    if (20 < cx && cx < 620 && 40 < cy && cy < 400) canvas.PutPixel(cx, cy, field::Ink::kLine);
    back_x = -m.step_x;
    back_y = -m.step_y;
    const bool stop = (step_count > 10 && std::abs(cx - sx) < 2 && std::abs(cy - sy) < 2) ||
                      cx < 20 || cx > 620 || cy < 40 || cy > 400 || step_count == 10000;
    ++step_count;
    if (m.drawn.size() >= static_cast<std::size_t>(field::kDrawnCapacity)) return false;
    m.drawn.emplace_back(cx, cy);
    if (stop) return true;
  }
}

void Build(Machine& m, field::BuildCanvas& canvas) {
  m.last_build_slot = m.NextSlot();
  const Extended t = Int(m.target);
  m.drawn.clear();
  canvas.SetColor(field::Ink::kAxis);
  canvas.Line(20, 402, 620, 402);
  for (int i = 7; i <= 207; ++i) {
    canvas.SetColor(field::Ink::kAxis);
    canvas.Line(18, 40, 18, 400);
    for (int j = 42; j <= 132; ++j) {
      canvas.SetColor(field::Ink::kProgressMark);
      canvas.Line(3 * i, 402, 3 * i - 3, 402);
      canvas.Line(18, 3 * j, 18, 3 * j - 3);
      bool near = false;
      for (std::size_t k = 0; k < m.drawn.size() && !near; ++k) {
        near = std::abs(3 * i - m.drawn[k].first) < 10 && std::abs(m.drawn[k].second - 3 * j) < 10;
      }
      if (near) continue;
      const Sums sums = Scan(m, static_cast<int16_t>(3 * i), static_cast<int16_t>(3 * j));
      const Extended d = Round6(field::ExtAbs(field::ExtSub(t, sums.p)));
      if (!field::ExtGreater(field::ExtAbs(sums.s), d)) continue;
      if (!TraceLine(m, canvas, t, d, static_cast<int16_t>(3 * i), static_cast<int16_t>(3 * j))) {
        return;
      }
    }
  }
}

}  // namespace plain

// ---- Comparing the two ----------------------------------------------------

// Every call a build makes on its canvas, in order.
struct CanvasCall {
  int kind, a, b, c, d;
  bool operator==(const CanvasCall&) const = default;
};

class RecordingCanvas : public field::BuildCanvas {
 public:
  void SetColor(field::Ink ink) override { calls.push_back({0, static_cast<int>(ink), 0, 0, 0}); }
  void Line(int x1, int y1, int x2, int y2) override { calls.push_back({1, x1, y1, x2, y2}); }
  void PutPixel(int x, int y, field::Ink ink) override {
    calls.push_back({2, x, y, static_cast<int>(ink), 0});
  }
  std::vector<CanvasCall> calls;
};

long EnvCount(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  return std::strtol(text, nullptr, 10);
}

bool SameBits(Extended a, Extended b) { return field::ToX87Bits(a) == field::ToX87Bits(b); }

// A random field as a student might set it: 1 to 19 charges anywhere in the
// placement area, values from -99 to 999 (zero and negatives well
// represented), and a target from -999 to 999.
struct RandomField {
  std::vector<plain::ChargeAt> charges;
  int16_t target, second_target;
  int8_t step_x, step_y;
  int16_t last_build_slot;
};

RandomField MakeField(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto value = [&](int lo, int hi) {
    switch (pick(0, 7)) {
      case 0:
        return 0;
      case 1:
      case 2:
        return pick(lo, -1);
      case 3:
      case 4:
        return pick(1, 60);  // the keypad's usual range, where lines stay short
      default:
        return pick(1, hi);
    }
  };
  RandomField f;
  const int count = pick(1, 19);
  for (int k = 0; k < count; ++k) {
    f.charges.push_back({static_cast<int16_t>(value(-99, 999)), static_cast<int16_t>(pick(26, 614)),
                         static_cast<int16_t>(pick(46, 394))});
  }
  f.target = static_cast<int16_t>(pick(0, 9) == 0 ? 0 : value(-999, 999));
  f.second_target = static_cast<int16_t>(pick(0, 3) == 0 ? f.target : value(-999, 999));
  f.step_x = static_cast<int8_t>(pick(-1, 1));
  f.step_y = static_cast<int8_t>(pick(-1, 1));
  f.last_build_slot = static_cast<int16_t>(pick(0, 1) ? count + 1 : pick(0, 20));
  return f;
}

void LoadIntoProgram(const RandomField& f) {
  field::ResetField();
  field::FieldState& s = field::State();
  for (const plain::ChargeAt& c : f.charges) {
    const auto slot = static_cast<std::size_t>(s.NextSlot);
    s.ChargeTable.value[slot] = c.value;
    s.ChargeTable.x[slot] = c.x;
    s.ChargeTable.y[slot] = c.y;
    ++s.NextSlot;
  }
  s.StepOffset = {f.step_x, f.step_y};
  s.LastBuildSlot = f.last_build_slot;
}

std::string CompareWithProgram(const plain::Machine& m, const RecordingCanvas& mine,
                               const RecordingCanvas& theirs) {
  const field::FieldState& s = field::State();
  if (mine.calls.size() != theirs.calls.size() || mine.calls != theirs.calls) {
    std::size_t k = 0;
    while (k < mine.calls.size() && k < theirs.calls.size() && mine.calls[k] == theirs.calls[k]) {
      ++k;
    }
    return "canvas calls differ from call " + std::to_string(k) + " (plain " +
           std::to_string(mine.calls.size()) + " calls, program " +
           std::to_string(theirs.calls.size()) + ")";
  }
  if (static_cast<std::size_t>(s.NextDrawn - 1) != m.drawn.size()) return "NextDrawn differs";
  for (std::size_t k = 0; k < m.drawn.size(); ++k) {
    if (s.DrawnPoints.x[k + 1] != m.drawn[k].first || s.DrawnPoints.y[k + 1] != m.drawn[k].second) {
      return "stored point " + std::to_string(k + 1) + " differs";
    }
  }
  if (s.StepOffset.x != m.step_x || s.StepOffset.y != m.step_y) return "StepOffset differs";
  if (s.LastBuildSlot != m.last_build_slot) return "LastBuildSlot differs";
  return "";
}

// The sums at pixels all over the screen, most of them near a charge where
// the cut-offs decide.
std::string CompareSums(const plain::Machine& m, std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  field::State().TargetPotential = m.target;
  const Extended t = field::ExtFromInt(m.target);
  for (int k = 0; k < 64; ++k) {
    int16_t px, py;
    if (k % 4 == 0) {
      px = static_cast<int16_t>(pick(0, 639));
      py = static_cast<int16_t>(pick(0, 479));
    } else {
      const plain::ChargeAt& c =
          m.charges[static_cast<std::size_t>(pick(0, 1000)) % m.charges.size()];
      px = static_cast<int16_t>(c.x + pick(-12, 12));
      py = static_cast<int16_t>(c.y + pick(-12, 12));
    }
    const plain::Sums want = plain::Scan(m, px, py);
    const field::ScanSums got = field_test::ScanSample(px, py);
    const std::string at = " at (" + std::to_string(px) + ", " + std::to_string(py) + ")";
    if (!SameBits(field::FromReal6(got.scan_potential), want.p)) return "ScanPotential" + at;
    if (!SameBits(field::FromReal6(got.slope_sum), want.s)) return "SlopeSum" + at;
    const Extended trace = plain::Trace(m, px, py);
    if (!SameBits(field::FromReal6(field_test::TracePotential(px, py)), trace)) {
      return "TracePotential" + at;
    }
    const field::Real6 target6 = field::IntToReal6(m.target);
    const Extended gap = plain::Round6(field::ExtAbs(field::ExtSub(t, want.p)));
    if (!SameBits(field::FromReal6(field::SeedGap(target6, got.scan_potential)), gap)) {
      return "SeedGap" + at;
    }
  }
  return "";
}

// Two builds on each field: the first after a random StepOffset and
// LastBuildSlot, the second (often with another target) after the first,
// so the repaint and the carried offset are compared too. The fields are
// dealt out to a few blocks that the test runner can run side by side.
constexpr int kBlocks = 4;

class ReferenceBuild : public ::testing::TestWithParam<int> {};

TEST_P(ReferenceBuild, RandomFieldsMatchThePlainBuild) {
  const long fields = EnvCount("EQUIPOT_REFERENCE_FIELDS", field::kSoftWorkingPrecision ? 16 : 240);
  const auto first_seed = static_cast<uint32_t>(EnvCount("EQUIPOT_REFERENCE_SEED", 1));
  long compared = 0, builds = 0, traced_points = 0;
  for (long n = GetParam(); n < fields; n += kBlocks) {
    const uint32_t seed = first_seed + static_cast<uint32_t>(n);
    std::mt19937 rng(seed);
    const RandomField f = MakeField(rng);
    LoadIntoProgram(f);
    plain::Machine m;
    m.charges = f.charges;
    m.step_x = f.step_x;
    m.step_y = f.step_y;
    m.last_build_slot = f.last_build_slot;
    const std::string sums = CompareSums(m, rng);
    ASSERT_EQ(sums, "") << "seed " << seed;
    for (const int16_t target : {f.target, f.second_target}) {
      m.target = target;
      field::State().TargetPotential = target;
      RecordingCanvas mine, theirs;
      plain::RepaintPrevious(m, mine);
      plain::Build(m, mine);
      field::RepaintPreviousLines(theirs);
      field::BuildEquipotentials(theirs);
      const std::string diff = CompareWithProgram(m, mine, theirs);
      ASSERT_EQ(diff, "") << "seed " << seed << ", target " << target << ", " << f.charges.size()
                          << " charges";
      ++builds;
      traced_points += static_cast<long>(m.drawn.size());
    }
    ++compared;
  }
  std::printf("%ld random fields, %ld builds, %ld traced points compared\n", compared, builds,
              traced_points);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ReferenceBuild, ::testing::Range(0, kBlocks));

}  // namespace
