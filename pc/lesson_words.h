#pragma once
// Where the words of a lesson click: the centre of each button's or key's
// hit area, taken from the workbench's own layout, and the limits of what a
// click or the keypad can do. Each place is checked here to react where it
// is clicked, within the pointer's range at that moment.

#include <cstdint>

#include "app/keypad_dialog.h"
#include "app/layout.h"
#include "app/main_loop.h"
#include "app/task_dialog.h"
#include "app/workbench.h"

namespace pc::lesson {

constexpr app::Point Centre(const app::Box& b) {
  return {static_cast<int16_t>((b.x1 + b.x2) / 2), static_cast<int16_t>((b.y1 + b.y2) / 2)};
}

constexpr app::Point ToolbarButton(app::ToolbarCommand command) {
  return Centre(app::Button(command).hit);
}

// The keypad's key for one digit (0 is its own key) or for the minus sign.
constexpr const app::Key& DigitKey(int digit) {
  for (const app::Key& k : app::kKeys) {
    if ((k.action == app::KeyAction::kDigit && k.digit == digit) ||
        (k.action == app::KeyAction::kZero && digit == 0)) {
      return k;
    }
  }
  return app::kKeys[0];
}
constexpr const app::Key& MinusKey() {
  for (const app::Key& k : app::kKeys) {
    if (k.action == app::KeyAction::kNegative) return k;
  }
  return app::kKeys[0];
}

inline constexpr app::Point kKeypadClear = Centre(app::kClearHit);
inline constexpr app::Point kKeypadOk = Centre(app::kOkHit);
inline constexpr app::Point kTaskNextPage = Centre(app::kDownHit);
inline constexpr app::Point kTaskOk = Centre(app::kTaskOkHit);

// Where a left click places a charge, corners included: below the field's
// top row, within the pointer's range between commands.
inline constexpr app::Box kChargeArea{app::kMainPointerWindow.x1,
                                      static_cast<int16_t>(app::kFieldTopRow + 1),
                                      app::kMainPointerWindow.x2, app::kMainPointerWindow.y2};
// Where the pointer can be between commands, corners included.
inline constexpr app::Box kPointerRange = app::kMainPointerWindow;

// The largest magnitude the keypad takes after its clear, which leaves one
// position used: 99 for a charge, 999 for a potential.
constexpr int TypedLimit(int digit_limit) {
  int most = 1;
  for (int i = 1; i < digit_limit; ++i) most *= 10;
  return most - 1;
}
inline constexpr int kMostCharge = TypedLimit(app::kChargeDigitLimit);
inline constexpr int kMostPotential = TypedLimit(app::kPotentialDigitLimit);

constexpr bool Within(const app::Box& range, app::Point p) {
  return range.x1 <= p.x && p.x <= range.x2 && range.y1 <= p.y && p.y <= range.y2;
}
// A click there reacts there: strictly inside the hit area, and not moved
// by the pointer's range.
constexpr bool Reacts(const app::Box& hit, const app::Box& range, app::Point p) {
  return app::StrictlyInside(hit, p.x, p.y) && Within(range, p);
}

constexpr bool EveryPlaceReacts() {
  for (const app::ToolbarButton& b : app::kToolbar) {
    if (!Reacts(b.hit, kPointerRange, Centre(b.hit))) return false;
  }
  for (const app::Key& k : app::kKeys) {
    if (!Reacts(k.hit, app::kKeypadPointerWindow, Centre(k.hit))) return false;
  }
  for (int d = 0; d <= 9; ++d) {
    const app::Key& k = DigitKey(d);
    if ((d == 0) != (k.action == app::KeyAction::kZero) || (d > 0 && k.digit != d)) return false;
  }
  return MinusKey().action == app::KeyAction::kNegative &&
         Reacts(app::kClearHit, app::kKeypadPointerWindow, kKeypadClear) &&
         Reacts(app::kOkHit, app::kKeypadPointerWindow, kKeypadOk) &&
         // The task box takes the pointer's range as the workbench left it.
         Reacts(app::kDownHit, kPointerRange, kTaskNextPage) &&
         Reacts(app::kTaskOkHit, kPointerRange, kTaskOk);
}
static_assert(EveryPlaceReacts());

}  // namespace pc::lesson
