#pragma once
// What the two dialogs and the workbench share: drawing a layout box and
// polling for one click.

#include <cstdint>

#include "app/layout.h"

namespace app {

inline constexpr uint8_t kLeftAlone = 1;   // button status: left button alone
inline constexpr uint8_t kRightAlone = 2;  // right button alone

void FillBar(const Box& b, int colour);  // solid, edges included
void Outline(const Box& b);              // in the current colour

struct Click {
  uint8_t status;  // at the moment of the poll
  Point press;     // the left button's last press
};

// One poll for the left button; if any button is held, waits until all are
// up, so that a hold counts once and acts where the left button went down.
Click PollClick();

}  // namespace app
