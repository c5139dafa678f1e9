#pragma once
// The program as the PC runs it: start-up, then the main loop until shutdown.

#include <string>

#include "os/process.h"

namespace app {

// Never returns; ends by os::ExitProcess, or by a fatal floating-point
// overflow (field::FloatingPointOverflow).
[[noreturn]] void RunProgram(const std::string& resource_dir);

// How a run ended, for the host to act on and say.
struct ProgramEnd {
  os::ProcessExit exit;
  std::string fatal_error;  // what a fatal error said ("floating-point overflow"); else empty
};
// RunProgram to its end: every ending of the program and of its drivers
// (os::ProcessExit) and a fatal overflow, as one value. Anything else a
// host throws through the program passes on.
ProgramEnd RunToEnd(const std::string& resource_dir);

// Every subsystem's state back to what a fresh process has, so that several
// sessions can run in one process: one assignment each.
void ResetProgramState();

}  // namespace app
