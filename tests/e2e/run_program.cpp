/*
 * Starts the program in a child process, gathers its two output streams through pipes until both
 * close or the deadline passes, then reaps it for its exit code and peak memory. ReplayToScreen
 * builds on that: it writes a script to a scratch folder, runs it and reads back the picture.
 * WaitsOnFifo looks into /proc to tell when a process has gone to sleep in a poll, which suits the
 * ready condition of an Interrupt. ScratchGraphics instead draws inside the test process, through
 * the graphics layer's global state, so two must not live at once.
 */
#include "tests/e2e/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/png_reader.h"
#include "tests/support/test_files.h"

namespace e2e {

namespace {

// The emulator of a cross build with its arguments (none in a native build),
// then the executable: the build's, or a copy named by EQUIPOT_TEST_BINARY
// (tests/as_user.sh runs the suite so, as another user).
std::vector<std::string> ProgramCommand() {
  std::vector<std::string> command;
  std::istringstream words(EQUIPOT_LAUNCHER);
  for (std::string word; words >> word;) command.push_back(word);
  const char* copy = std::getenv("EQUIPOT_TEST_BINARY");
  // A variable that is set but empty counts as unset.
  command.push_back(copy && *copy ? copy : EQUIPOT_BINARY);
  return command;
}

}  // namespace

RunResult RunEquipot(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, int timeout_s,
                     Interrupt interrupt, const std::string& cwd) {
  std::vector<std::string> command = ProgramCommand();
  command.insert(command.end(), args.begin(), args.end());
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    // _exit skips the exit handlers and stream buffers copied from the test process; the caller
    // sees 127 as the exit code.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    const int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    for (const auto& [k, v] : env) {
      if (v.empty()) {
        unsetenv(k.c_str());
      } else {
        setenv(k.c_str(), v.c_str(), 1);
      }
    }
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    // execv searches no PATH, so the first word must be a path; a relative one is resolved after
    // the chdir above.
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held a write end, read would never report the end of the stream and each run
  // would last until its deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult r;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(timeout_s);
  // With no signal to send this starts out true, so ready, which is empty by default, is not
  // called.
  bool signalled = interrupt.signo == 0;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  bool timed_out = false;
  while (open_fds > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      timed_out = true;
      // Output read so far is kept, but the exit code will be -1.
      kill(pid, SIGKILL);
      break;
    }
    int wait_ms = static_cast<int>(left);
    if (!signalled) {
      // The child's state has no event to wait for: it is looked at again
      // after each millisecond without output.
      if (interrupt.ready(pid)) {
        kill(pid, interrupt.signo);
        signalled = true;
      } else {
        wait_ms = 1;
      }
    }
    if (poll(fds, 2, wait_ms) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // poll skips a negative descriptor, which is how a finished stream drops out. A closed pipe
      // with nothing left may report POLLHUP alone, and the read below then returns 0.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  int status = 0;
  rusage usage{};
  // Unlike getrusage for all children, this gives the usage of this run, so earlier, larger runs
  // don't raise its peak.
  wait4(pid, &status, 0, &usage);
  r.max_rss_kb = usage.ru_maxrss;
  r.exit_code = !timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool WaitsOnFifo(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string stat;
  std::getline(std::ifstream(proc + "/stat"), stat);
  // The name stands in parentheses and may contain spaces or ")" itself, so the state is looked
  // for after the last one: "7 (a) b) S 1" gives " S ".
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || stat.substr(name_end + 1, 3) != " S ") return false;
  // The kernel function it sleeps in, by name where the kernel tells it
  // (a launcher's emulator sleeps in the host's), else the system call.
  std::string where;
  std::ifstream(proc + "/wchan") >> where;
  if (!where.empty() && where != "0") return where.find("poll") != where.npos;
  long call = -1;
  std::ifstream(proc + "/syscall") >> call;
  // A running process has a word here instead of a number, which makes call 0; an unreadable file
  // leaves -1. Neither is ppoll.
  return call == SYS_ppoll;
}

ScratchGraphics::ScratchGraphics() {
  gfx::ResetGraphics();
  gfx::SetDisplay(&display_);
  gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, EQUIPOT_RESOURCE_BUILD_DIR);
}

ScratchGraphics::~ScratchGraphics() {
  // The layer holds a pointer to display_, which is destroyed right after this body, so it is
  // taken back first.
  gfx::SetDisplay(nullptr);
  gfx::ResetGraphics();
}

std::string ScratchDir(const std::string& name) {
  return test_files::FreshDir("e2e-" + name).string();
}

std::string WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::optional<gfx::Framebuffer> ReplayToScreen(const std::string& name, const std::string& script,
                                               RunResult* result) {
  const std::string dir = ScratchDir(name);
  const std::string script_path = WriteFile(dir + "/script.txt", script);
  const std::string png = dir + "/out.png";
  RunResult r = RunEquipot({"--replay", script_path, "--screenshot", png});
  // Handed over whatever the exit code, so a caller can tell why there is no picture.
  if (result) *result = r;
  auto screen = test_support::ReadPng(png);
  std::filesystem::remove_all(dir);
  return screen;
}

}  // namespace e2e
