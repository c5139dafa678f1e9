#pragma once
// SIGINT, SIGTERM and SIGHUP end the run in order (the screenshot is still written),
// with exit code 128 + the signal's number, at the next point where the
// program meets the PC: headless a mouse call or a display refresh, in the
// window the next button poll (host/sdl_window.h).

namespace host {

void InstallSignalHandlers();
// Ends the process (os::ExitOnSignal) when a signal has arrived.
void ExitIfSignalled();

}  // namespace host
