#pragma once
// The PC's process end. Thrown rather than calling std::exit so that the
// window, the files and the sanitizers see an orderly unwind to main().

#include "os/ending.h"

namespace os {

struct ProcessExit {
  int code;
  Ending reason;
};

// Ends the process with the ending's exit code.
[[noreturn]] inline void ExitProcess(Ending reason) {
  throw ProcessExit{Describe(reason).code, reason};
}
// Ends the process as a signal asks: kSignalExitBase plus its number.
[[noreturn]] inline void ExitOnSignal(int signo) {
  throw ProcessExit{kSignalExitBase + signo, Ending::kSignal};
}

}  // namespace os
