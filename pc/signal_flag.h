#pragma once
// A signal that ends the run (SIGINT, SIGTERM, SIGHUP) is only noted by the
// host's handler; the run ends in order at the next point where the program
// meets the PC: headless a mouse call, a display refresh or a read of a
// script, in the window the next button poll.

#include <array>
#include <csignal>

namespace pc {

// The signals that end the run in order.
inline constexpr std::array<int, 3> kEndingSignals{SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: what the host's handler calls.
void NoteSignal(int signo);
// Ends the process (os::ExitOnSignal) when a signal has been noted.
void ExitIfSignalled();

// Waits until fd can be read (or has hung up, or fails) without missing a
// signal: the ending signals are blocked while the flag is looked at and
// let in only inside the wait, so one that comes just before it still
// ends the wait, and the run.
void AwaitReadable(int fd);

}  // namespace pc
