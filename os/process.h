#pragma once
// The PC's process end. Thrown rather than calling std::exit so that the
// window, the files and the sanitizers see an orderly unwind to main().

namespace os {

// Every way the process ends, and its exit code.
enum class ExitCode : int {
  kOk = 0,                     // the exit button, the charge limit, a closed window, a replay's end
  kGraphicsFailed = 1,         // graphics could not be started
  kUsage = 2,                  // a bad command line or script, a file that cannot be written
  kFloatingPointOverflow = 3,  // a store too large for a six-byte real
  kDisplayLost = 4,            // the window system went away under a running window
};
// A signal ends the process with this plus the signal's number.
constexpr int kSignalExitBase = 128;

constexpr int Code(ExitCode code) { return static_cast<int>(code); }

struct ProcessExit {
  int code;
};

[[noreturn]] inline void ExitProcess(int code) { throw ProcessExit{code}; }
[[noreturn]] inline void ExitProcess(ExitCode code) { ExitProcess(Code(code)); }

}  // namespace os
