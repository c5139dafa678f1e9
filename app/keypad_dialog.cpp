#include "app/keypad_dialog.h"

#include "app/app_state.h"
#include "app/decimal_text.h"
#include "app/dialog_support.h"
#include "field/field_state.h"
#include "gfx/graphics.h"
#include "pointer/mouse_services.h"
#include "pointer/pointer_services.h"

namespace app {

namespace {

int16_t& EntryValue() { return State().EntryValue; }
int16_t& TargetPotential() { return field::State().TargetPotential; }

}  // namespace

const KeypadVariant kChargeVariant{EntryValue,      kChargePrompt.view(), {250, 430},
                                   gfx::kLightGrey, kChargeDigitLimit,    true};
// Its prompt takes the panel's dark grey, not light grey.
const KeypadVariant kPotentialVariant{TargetPotential, kPotentialPrompt.view(), {230, 430},
                                      gfx::kDarkGrey,  kPotentialDigitLimit,    false};

namespace {

constexpr int kInk = gfx::kDarkGrey;

void DrawPanel(const KeypadVariant& v) {
  // Three frames, outermost first.
  FillBar(kKeypadOuterFrame, gfx::kLightBlue);
  FillBar(kKeypadMiddleFrame, gfx::kDarkGrey);
  FillBar(kKeypadPanel, gfx::kLightGrey);
  gfx::SetColor(kInk);
  Outline(kReadoutOutline);
  Outline(kClearBox);
  gfx::OutTextXY(kClearLabelAt.x, kClearLabelAt.y, kClearLabel.view());
  // The prompt, in the status strip.
  gfx::SetColor(v.prompt_colour);
  gfx::OutTextXY(v.prompt_at.x, v.prompt_at.y, v.prompt);
  gfx::SetColor(kInk);
  gfx::OutTextXY(kValueAt.x, kValueAt.y, DecimalText(v.value()).view());
  // Boxes row by row, labels column by column.
  for (const Key& k : kKeys) Outline(k.box);
  for (int column = 0; column < kKeyColumns; ++column) {
    for (int row = 0; row < kKeyRows; ++row) {
      const Key& k = kKeys[static_cast<std::size_t>(row * kKeyColumns + column)];
      gfx::OutTextXY(k.label_at.x, k.label_at.y, k.label);
    }
  }
  // The blank box's label is the empty text.
  Outline(kBlankBox);
  Outline(kOkBox);
  gfx::OutTextXY(kBlankLabelAt.x, kBlankLabelAt.y, "");
  gfx::OutTextXY(kOkLabelAt.x, kOkLabelAt.y, "OK");
}

void ApplyKey(const Key& key, const KeypadVariant& v) {
  int16_t& value = v.value();
  int16_t& digits = State().DigitCount;
  // The magnitude stays below 10^(limit - 1) after a clear, so the 16-bit
  // products never overflow.
  switch (key.action) {
    case KeyAction::kDigit:
      if (digits < v.digit_limit) {
        value = static_cast<int16_t>(10 * value + key.digit);
        ++digits;
      }
      break;
    case KeyAction::kZero:
      // Leading zeros after a clear use up no position.
      if (digits < v.digit_limit) {
        value = static_cast<int16_t>(10 * value);
        if (digits > 1) ++digits;
      }
      break;
    case KeyAction::kNegative:
      if (value > 0) value = static_cast<int16_t>(-value);
      break;
    case KeyAction::kPositive:
      if (value < 0) value = static_cast<int16_t>(-value);
      break;
  }
}

// Returns true for the OK area. No two areas overlap.
bool ApplyClick(Point at, const KeypadVariant& v) {
  for (const Key& k : kKeys) {
    if (StrictlyInside(k.hit, at.x, at.y)) {
      ApplyKey(k, v);
      return false;
    }
  }
  if (StrictlyInside(kClearHit, at.x, at.y)) {
    v.value() = 0;
    State().DigitCount = 1;
    return false;
  }
  return StrictlyInside(kOkHit, at.x, at.y);
}

}  // namespace

void KeypadDialog(const KeypadVariant& v) {
  DrawPanel(v);
  int16_t shown = v.value();
  // Same three calls in both variants; set B's show leaves set A's flag alone.
  const Box& w = kKeypadPointerWindow;
  pointer::MouseSetWindow(w.x1, w.y1, w.x2, w.y2);
  pointer::PointerShow();
  pointer::MouseSetPosition(kKeypadPointerStart.x, kKeypadPointerStart.y);
  // Digits do nothing until the first clear.
  State().DigitCount = v.digit_limit;
  bool done = false;

  while (!done) {
    const Click click = PollClick();
    if (click.status == kLeftAlone) done = ApplyClick(click.press, v);
    if (v.value() != shown) {
      FillBar(kReadoutInterior, gfx::kLightGrey);
      gfx::OutTextXY(kValueAt.x, kValueAt.y, DecimalText(v.value()).view());
      shown = v.value();
    }
  }
  if (v.stores_pending_charge)
    field::State().ChargeTable.value[field::State().NextSlot] = v.value();
}

}  // namespace app
