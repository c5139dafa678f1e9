#pragma once
// The on-screen keypad through which a charge value or a target potential
// is typed with the mouse. One piece of code; the variants differ only in
// the data of KeypadVariant.

#include <array>
#include <cstdint>
#include <string_view>

#include "app/cp866_text.h"
#include "app/layout.h"
#include "gfx/graphics.h"

namespace app {

struct KeypadVariant {
  int16_t& (*value)();  // the value edited in place: EntryValue or TargetPotential
  std::string_view prompt;
  Point prompt_at;
  gfx::Colour prompt_colour;
  int16_t digit_limit;
  bool stores_pending_charge;  // on OK the value goes into slot NextSlot
};

// A clear leaves one position used, so a charge takes two digits and a
// potential three.
inline constexpr int16_t kChargeDigitLimit = 3;
inline constexpr int16_t kPotentialDigitLimit = 4;

extern const KeypadVariant kChargeVariant;
extern const KeypadVariant kPotentialVariant;

enum class KeyAction : uint8_t { kDigit, kZero, kNegative, kPositive };

struct Key {
  std::string_view label;
  Box box;
  Point label_at;
  Box hit;
  KeyAction action;
  int16_t digit;
};

// Row by row from the top, left to right. The "3" reacts from x 275, left
// of its box.
inline constexpr std::array<Key, 12> kKeys{{
    {"1", {220, 180, 245, 200}, {229, 186}, {220, 180, 245, 200}, KeyAction::kDigit, 1},
    {"2", {249, 180, 274, 200}, {258, 186}, {249, 180, 274, 200}, KeyAction::kDigit, 2},
    {"3", {277, 180, 302, 200}, {286, 186}, {274, 180, 302, 200}, KeyAction::kDigit, 3},
    {"4", {220, 204, 245, 224}, {229, 210}, {220, 204, 245, 224}, KeyAction::kDigit, 4},
    {"5", {249, 204, 274, 224}, {258, 210}, {249, 204, 274, 224}, KeyAction::kDigit, 5},
    {"6", {277, 204, 302, 224}, {286, 210}, {277, 204, 302, 224}, KeyAction::kDigit, 6},
    {"7", {220, 228, 245, 248}, {229, 234}, {220, 228, 245, 248}, KeyAction::kDigit, 7},
    {"8", {249, 228, 274, 248}, {258, 234}, {249, 228, 274, 248}, KeyAction::kDigit, 8},
    {"9", {277, 228, 302, 248}, {286, 234}, {277, 228, 302, 248}, KeyAction::kDigit, 9},
    {"-", {220, 252, 245, 272}, {229, 258}, {220, 252, 245, 272}, KeyAction::kNegative, 0},
    {"0", {249, 252, 274, 272}, {258, 258}, {249, 252, 274, 272}, KeyAction::kZero, 0},
    {"+", {277, 252, 302, 272}, {286, 258}, {277, 252, 302, 272}, KeyAction::kPositive, 0},
}};
inline constexpr int kKeyColumns = 3;
inline constexpr int kKeyRows = 4;

inline constexpr auto kClearLabel = Cp866(u8"ОЧИСТИТЬ");
inline constexpr auto kChargePrompt = Cp866(u8"ВВЕДИТЕ ЗАРЯД");
inline constexpr auto kPotentialPrompt = Cp866(u8"ВВЕДИТЕ ПОТЕНЦИАЛ");

inline constexpr Box kKeypadOuterFrame{200, 120, 440, 290};
inline constexpr Box kKeypadMiddleFrame{205, 125, 435, 285};
inline constexpr Box kKeypadPanel{210, 130, 430, 280};
inline constexpr Box kReadoutOutline{220, 140, 300, 160};
inline constexpr Box kReadoutInterior{221, 141, 299, 159};
inline constexpr Point kValueAt{252, 146};
inline constexpr Box kClearBox{320, 140, 420, 160};
inline constexpr Point kClearLabelAt{340, 146};
inline constexpr Box kClearHit = kClearBox;
inline constexpr Box kBlankBox{320, 180, 420, 200};
inline constexpr Point kBlankLabelAt{344, 186};
inline constexpr Box kOkBox{320, 250, 420, 270};
inline constexpr Point kOkLabelAt{362, 256};
// Mostly above the OK box: its lower interior does not react.
inline constexpr Box kOkHit{320, 240, 420, 260};
// The panel's width, from its top to the OK box's bottom edge.
inline constexpr Box kKeypadPointerWindow{210, 130, 430, 270};
inline constexpr Point kKeypadPointerStart{366, 256};

// Modal until OK; the result is in *variant.value (and, for a charge, in
// its table slot). The caller repaints.
void KeypadDialog(const KeypadVariant& variant);

}  // namespace app
