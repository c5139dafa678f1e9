#pragma once
// The program's own state above the field model, under the names the program
// uses for it: the main loop's poll, the keypad's value under edit, the task
// dialog's pages and the caption font. One object for the run.

#include <cstdint>

#include "app/layout.h"

namespace app {

struct AppState {
  // The status byte of the cycle's poll: 1 left alone, 2 right alone.
  uint8_t ButtonStatus = 0;
  // Where the left button last went down, copied every cycle.
  Point ClickPosition{0, 0};
  // The pointer position of the previous cycle, for the readout.
  Point RememberedPosition{0, 0};

  // The value under edit in the charge variant; the caller sets it to 30.
  int16_t EntryValue = 0;
  // Digit positions used; a digit key acts only while it is below the limit.
  int16_t DigitCount = 0;

  // The page the arrows ask for; it has no bounds, so a click past either
  // end must be undone by one the other way before paging works again.
  int16_t PageCounter = 0;
  // The page last drawn, 1 or 2.
  int16_t ShownPage = 0;

  // The font number the last repaint's InstallUserFont("bdld") returned; the
  // task dialog selects its text with it.
  int CaptionFont = 0;

  bool operator==(const AppState&) const = default;
};

AppState& State();

}  // namespace app
