#pragma once
// SIGINT, SIGTERM and SIGHUP end the run in order (the screenshot is still
// written), with exit code 128 + the signal's number: the handlers only note
// the signal (pc/signal_flag.h). SIGPIPE is ignored, so a closed pipe is a
// write error with a reason.

namespace host {

void InstallSignalHandlers();

}  // namespace host
