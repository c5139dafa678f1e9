#pragma once
// The polling loop the program lives in after start-up: pointer readout,
// button poll and the dispatch of one click per cycle to its command.

#include <cstdint>

#include "app/layout.h"

namespace app {

// Where the pointer may go between commands; every flow restores it.
inline constexpr Box kMainPointerWindow{26, 1, 614, 394};
// Presses below this row (unsigned) place a charge.
inline constexpr uint16_t kFieldTopRow = 45;
inline constexpr Box kReadoutBox{1, 410, 200, 450};
inline constexpr Point kReadoutAt{2, 420};

// Set-up, then cycles until a shutdown ends the process.
[[noreturn]] void RunMainLoop();

}  // namespace app
