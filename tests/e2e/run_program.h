#pragma once
// Runs the equipot executable as a child process and collects what it did.

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "host/headless_display.h"

namespace e2e {

struct RunResult {
  int exit_code = -1;   // -1: killed by a signal or timed out
  std::string out;      // standard output
  std::string err;      // standard error
  long max_rss_kb = 0;  // the most memory it held (through a launcher: the launcher's)
};

struct Interrupt {
  int signo = 0;                     // sent once, as soon as ready says so; 0 for none
  std::function<bool(pid_t)> ready;  // whether the run has come far enough
};

// Whether the process sleeps in the kernel waiting for a FIFO it reads
// (for its writer, or for data): in its poll, where a signal wakes it.
bool WaitsOnFifo(pid_t pid);

// env: variables to set (an empty value unsets it). timeout_s ends a hung child.
// cwd: the folder it runs in; empty for this process's.
RunResult RunEquipot(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env = {}, int timeout_s = 120,
                     Interrupt interrupt = {}, const std::string& cwd = {});

// A fresh scratch directory of its own (mkdtemp), name in its name.
std::string ScratchDir(const std::string& name);
std::string WriteFile(const std::string& path, const std::string& text);

// Replays script headless; returns the last screen.
std::optional<gfx::Framebuffer> ReplayToScreen(const std::string& name, const std::string& script,
                                               RunResult* result = nullptr);

// Our graphics layer, started on a headless display for as long as this
// lives, to draw reference pictures in the test process itself.
class ScratchGraphics {
 public:
  ScratchGraphics();
  ~ScratchGraphics();
  ScratchGraphics(const ScratchGraphics&) = delete;
  ScratchGraphics& operator=(const ScratchGraphics&) = delete;

 private:
  host::HeadlessDisplay display_;
};

}  // namespace e2e
