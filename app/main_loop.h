#pragma once
// The polling loop the program lives in after start-up: pointer readout,
// button poll and the dispatch of one click per cycle to its command.

#include <cstdint>

#include "app/layout.h"

namespace app {

// The status byte of the cycle's poll: 1 left alone, 2 right alone.
extern uint8_t ButtonStatus;
// Where the left button last went down, copied every cycle.
extern Point ClickPosition;

// Where the pointer may go between commands; every flow restores it.
inline constexpr Box kMainPointerWindow{26, 1, 614, 394};
// Presses below this row (unsigned) place a charge.
inline constexpr uint16_t kFieldTopRow = 45;
inline constexpr Box kReadoutBox{1, 410, 200, 450};
inline constexpr Point kReadoutAt{2, 420};

// Set-up, then cycles until a shutdown ends the process.
[[noreturn]] void RunMainLoop();

// The loop's own memory (the remembered position) back to program start.
void ResetMainLoop();

}  // namespace app
