#pragma once
// A signal that ends the run (SIGINT, SIGTERM, SIGHUP) is only noted by the
// host's handler; the run ends in order at the next point where the program
// meets the PC: headless a mouse call, a display refresh or a read of a
// script, in the window the next button poll.

namespace pc {

// Async-signal-safe: what the host's handler calls.
void NoteSignal(int signo);
// Ends the process (os::ExitOnSignal) when a signal has been noted.
void ExitIfSignalled();

}  // namespace pc
