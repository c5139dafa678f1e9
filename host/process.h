#pragma once
// The PC's process exit. Thrown rather than calling std::exit so that the
// window, the files and the sanitizers see an orderly unwind to main().

namespace host {

struct ProcessExit {
  int code;
};

[[noreturn]] inline void ExitProcess(int code) { throw ProcessExit{code}; }

}  // namespace host
