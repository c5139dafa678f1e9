#include "tests/monkey/session_generator.h"

#include <random>
#include <vector>

namespace monkey {

namespace {

struct Point {
  int x, y;
};

// Where the program reacts, and the pixels around the edges of each area.
constexpr Point kToolbarTargets[] = {
    {72, 15},  {71, 30},  {150, 15}, {91, 15},  {92, 15},  {209, 15}, {400, 15},
    {375, 15}, {466, 15}, {468, 15}, {469, 15}, {550, 15}, {479, 15}, {480, 1},
    {227, 15}, {229, 15}, {358, 15}, {359, 15}, {300, 30}, {300, 0},
};
constexpr Point kBuildTargets[] = {{290, 15}, {358, 20}, {500, 15}, {614, 29}};
constexpr Point kKeypadTargets[] = {
    {232, 190}, {261, 190}, {289, 190}, {275, 190}, {276, 190}, {277, 190}, {274, 190},
    {232, 214}, {261, 214}, {289, 214}, {232, 238}, {261, 238}, {289, 238}, {232, 262},
    {261, 262}, {289, 262}, {232, 271}, {370, 150}, {370, 190}, {220, 190}, {245, 200},
};
constexpr Point kOkTargets[] = {{370, 255}, {370, 245}, {321, 241}, {419, 259},
                                {370, 265}, {500, 280}, {471, 271}, {530, 280}};
constexpr Point kTaskTargets[] = {{535, 138}, {535, 252}, {539, 131}, {540, 138},
                                  {531, 259}, {545, 252}, {300, 200}};

const char* const kButtons[] = {"left", "right", "middle"};

// The keypad: its digits, its minus, ОЧИСТИТЬ and OK.
constexpr Point kDigitKeys[] = {{261, 262}, {232, 190}, {261, 190}, {289, 190}, {232, 214},
                                {261, 214}, {289, 214}, {232, 238}, {261, 238}, {289, 238}};
constexpr Point kMinusKey{232, 262};
constexpr Point kClearKey{370, 150};
constexpr Point kOk{370, 255};

}  // namespace

std::string GenerateSession(uint64_t seed, const SessionShape& shape) {
  std::mt19937_64 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  auto percent = [&](int p) { return pick(100) < p; };
  std::vector<Point> placed;  // where left clicks went in the field, for right clicks
  std::string s = "# monkey session, seed " + std::to_string(seed) + "\n";
  auto click = [&](Point p, const char* button = "left") {
    s += "click " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + button + "\n";
  };
  auto any = [&](const auto& table) { return table[pick(static_cast<int>(std::size(table)))]; };

  for (int i = 0; i < shape.actions; ++i) {
    if (pick(1000) < 3) {
      click({pick(2) ? 30 : 71, 1 + pick(29)});  // the exit button ends the session early
      continue;
    }
    const int kind = pick(100);
    if (kind < shape.placement_percent) {
      const Point p{26 + pick(589), 30 + pick(365)};
      placed.push_back(p);
      click(p);
    } else if (kind < shape.placement_percent + 25) {
      click(any(kKeypadTargets));
    } else if (kind < shape.placement_percent + 40) {
      click(any(kOkTargets));
    } else if (kind < shape.placement_percent + 48) {
      click(any(kToolbarTargets));
    } else if (kind < shape.placement_percent + 53) {
      click(any(kTaskTargets));
    } else if (kind < shape.placement_percent + 60) {
      // Right clicks on charges, near them and anywhere.
      Point p = placed.empty() ? Point{300, 200}
                               : placed[static_cast<size_t>(pick(static_cast<int>(placed.size())))];
      p.x += pick(7) - 3;
      p.y += pick(7) - 3;
      click(p, "right");
    } else if (kind < shape.placement_percent + 66) {
      // Chords and lone presses of other buttons, with moves in between.
      const char* a = kButtons[pick(3)];
      const char* b = kButtons[pick(3)];
      s += "move " + std::to_string(pick(700) - 30) + " " + std::to_string(pick(540) - 30) + "\n";
      s += std::string("press ") + a + "\npress " + b + "\n";
      s += "move " + std::to_string(pick(640)) + " " + std::to_string(pick(480)) + "\n";
      s += std::string("release ") + b + "\nrelease " + a + "\n";
    } else if (kind < shape.placement_percent + 66 + shape.build_percent) {
      click(any(kBuildTargets));
    } else if (percent(50)) {
      // Anywhere at all, also off the screen (the driver clamps).
      click({pick(800) - 80, pick(620) - 70}, kButtons[pick(3)]);
    } else {
      s += "move " + std::to_string(pick(640)) + " " + std::to_string(pick(480)) + "\n";
    }
  }
  return s;
}

std::string GenerateBuildSession(uint64_t seed, int actions) {
  std::mt19937_64 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  std::string s = "# monkey build session, seed " + std::to_string(seed) + "\n";
  int clicks = 0;
  auto click = [&](Point p, const char* button = "left") {
    s += "click " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + button + "\n";
    ++clicks;
  };
  // A value typed on the open keypad (sometimes the one it shows), then OK.
  auto type_value = [&] {
    if (pick(4) > 0) {
      click(kClearKey);
      if (pick(3) == 0) click(kMinusKey);
      for (int digits = 1 + pick(2); digits > 0; --digits) click(kDigitKeys[pick(10)]);
    }
    click(kOk);
  };
  std::vector<Point> charges;
  while (clicks < actions) {
    const int step = pick(100);
    const bool few = charges.size() < 2, many = charges.size() >= 18;
    if (!many && (few || step < 45)) {
      // Apart from each other, so that a right click finds the one meant.
      const Point p{40 + 28 * pick(20), 50 + 28 * pick(12)};
      bool taken = false;
      for (const Point& c : charges) taken = taken || (c.x == p.x && c.y == p.y);
      if (taken) continue;
      click(p);
      type_value();
      charges.push_back(p);
    } else if (step < 60) {
      const size_t which = static_cast<size_t>(pick(static_cast<int>(charges.size())));
      click(charges[which], "right");
      charges.erase(charges.begin() + static_cast<std::ptrdiff_t>(which));
    } else if (step < 85) {
      click({290, 15});  // build: the potential keypad
      type_value();
    } else if (step < 90) {
      click({500, 15});  // the demonstration's charges, built
      type_value();
      click({150, 15});  // and cleared
      charges.clear();
    } else if (step < 95) {
      click({420, 15});  // the task dialog, paged and closed
      if (pick(2)) click({535, 252});
      if (pick(2)) click({535, 138});
      click({500, 280});
    } else {
      s += "move " + std::to_string(pick(640)) + " " + std::to_string(pick(480)) + "\n";
      ++clicks;
    }
  }
  return s;
}

}  // namespace monkey
