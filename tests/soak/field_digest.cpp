// Whole random fields as a student might set them, 1 to 18 charges, two
// builds each (the second after a new target, with the first's lines in
// view): one line a field with a digest of every canvas call in order, the
// stored points and the step offset left. Built over each working
// precision (and for WebAssembly, by hand); fields.sh holds the lines of
// two builds to each other.
//
//   equipot_field_digest[_PRECISION] FIRST_SEED COUNT [--exact]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "field/build_canvas.h"
#include "field/construction.h"
#include "field/field_state.h"
#include "field/linked_precision.h"

namespace {

// FNV-1a over the values fed to it.
struct Digest {
  uint64_t h = 0xcbf29ce484222325;
  void Add(int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<uint8_t>(v >> (8 * i));
      h *= 0x100000001b3;
    }
  }
};

class DigestCanvas : public field::BuildCanvas {
 public:
  explicit DigestCanvas(Digest& d) : d_(d) {}
  void SetColor(field::Ink ink) override { d_.Add(100 + static_cast<int>(ink)); }
  void Line(int x1, int y1, int x2, int y2) override {
    d_.Add(200);
    for (int v : {x1, y1, x2, y2}) d_.Add(v);
  }
  void PutPixel(int x, int y, field::Ink ink) override {
    d_.Add(300 + static_cast<int>(ink));
    d_.Add(x);
    d_.Add(y);
  }

 private:
  Digest& d_;
};

uint64_t FieldDigest(uint32_t seed, int& charges, int& points) {
  std::mt19937 rng(seed);
  // From the generator's own numbers, which the standard fixes, so that every
  // library (and WebAssembly's) makes the same fields from a seed.
  auto pick = [&](int lo, int hi) {
    return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1));
  };
  // Values the keypad's users type: mostly small, now and then zero or large.
  auto value = [&] {
    switch (pick(0, 9)) {
      case 0:
        return 0;
      case 1:
        return pick(-999, 999);
      default:
        return pick(-60, 60);
    }
  };
  field::ResetField();
  field::FieldState& m = field::State();
  charges = pick(1, 18);
  for (int k = 0; k < charges; ++k) {
    m.ChargeTable.value[m.NextSlot] = static_cast<int16_t>(value());
    m.ChargeTable.x[m.NextSlot] = static_cast<int16_t>(pick(26, 614));
    m.ChargeTable.y[m.NextSlot] = static_cast<int16_t>(pick(46, 394));
    ++m.NextSlot;
  }
  Digest d;
  DigestCanvas canvas(d);
  m.TargetPotential = static_cast<int16_t>(pick(0, 4) == 0 ? 0 : value() * 3);
  field::RepaintPreviousLines(canvas);
  field::BuildEquipotentials(canvas);
  m.TargetPotential = static_cast<int16_t>(value() * 3);
  field::RepaintPreviousLines(canvas);
  field::BuildEquipotentials(canvas);
  points = m.NextDrawn - 1;
  for (int k = 1; k < m.NextDrawn; ++k) {
    d.Add(m.DrawnPoints.x[static_cast<std::size_t>(k)]);
    d.Add(m.DrawnPoints.y[static_cast<std::size_t>(k)]);
  }
  d.Add(m.StepOffset.x);
  d.Add(m.StepOffset.y);
  return d.h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FIRST_SEED COUNT [--exact]\n", argv[0]);
    return 2;
  }
  const auto first = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const long count = std::strtol(argv[2], nullptr, 10);
  field::SetFastPath(!(argc > 3 && std::strcmp(argv[3], "--exact") == 0));
  for (long i = 0; i < count; ++i) {
    const uint32_t seed = first + static_cast<uint32_t>(i);
    int charges = 0, points = 0;
    const uint64_t digest = FieldDigest(seed, charges, points);
    std::printf("%u %d %d %016llx\n", seed, charges, points,
                static_cast<unsigned long long>(digest));
  }
  return 0;
}
