#pragma once
// The program as the PC runs it: start-up, then the main loop until shutdown.
// Never returns; ends by os::ExitProcess.

#include <string>

namespace app {

[[noreturn]] void RunProgram(const std::string& resource_dir);

// Every subsystem's state back to what a fresh process has, so that several
// sessions can run in one process: one assignment each.
void ResetProgramState();

}  // namespace app
