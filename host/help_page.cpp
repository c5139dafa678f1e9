/*
 * Looks for the help page at two places at most, runs xdg-open on a file as a child process, and
 * later tells how that child ended. Start and Ended share running_, the child pids with the oldest
 * first: Start appends a pid once the spawn has worked, and Ended reaps one ended child per call
 * and drops its pid. Trouble comes back as text for the user, and an empty string means success.
 */
#include "host/help_page.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

extern char** environ;

#ifndef EQUIPOT_HELP_INSTALL_DIR
#define EQUIPOT_HELP_INSTALL_DIR "../share/equipot"
#endif
#ifndef EQUIPOT_HELP_BUILD_FILE
#define EQUIPOT_HELP_BUILD_FILE "help/help.html"
#endif

namespace host {

namespace {

constexpr const char* kHelpFileName = "help.html";
constexpr const char* kOpener = "xdg-open";

// What xdg-open's exit status says.
std::string OpenerStatus(int status) {
  // WEXITSTATUS means something only after a normal exit, so death by a signal is sorted out
  // first.
  if (WIFSIGNALED(status)) {
    return std::string(kOpener) + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  const int code = WEXITSTATUS(status);
  const char* what = code == 1     ? "a bad command line"
                     : code == 2   ? "the file is not there"
                     : code == 3   ? "a tool it needs is missing"
                     : code == 4   ? "the browser could not be started"
                     : code == 127 ? "it could not be run"
                                   : "it failed";
  return std::string(kOpener) + " ended with status " + std::to_string(code) + " (" + what + ")";
}

// The opener as execvp would find it on PATH, but only in absolute folders:
// a desktop program runs nothing from the folder it was started in.
std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    // Without a colon find gives npos, and the clamps then take the rest as the last entry.
    // "/usr/bin:/bin" yields "/usr/bin" and drops 9 characters, then yields "/bin" and drops 4.
    const size_t colon = std::min(rest.find(':'), rest.size());
    const std::string_view dir = rest.substr(0, colon);
    rest.remove_prefix(std::min(colon + 1, rest.size()));
    if (dir.empty() || dir.front() != '/') continue;
    const std::string candidate = std::string(dir) + "/" + name;
    struct stat st {};
    // A directory can pass the X_OK test too, hence the check for a regular file.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

}  // namespace

HelpPage FindHelpPage(const std::string& executable_dir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> tried;
  if (!executable_dir.empty()) {
    // ".." is folded in the text alone: from /opt/bin the default gives
    // /opt/share/equipot/help.html.
    tried.push_back(
        (fs::path(executable_dir) / EQUIPOT_HELP_INSTALL_DIR / kHelpFileName).lexically_normal());
  }
  tried.push_back(fs::path(EQUIPOT_HELP_BUILD_FILE));
  for (const fs::path& p : tried) {
    std::error_code ec;
    // A relative path is passed over, so the default build path, help/help.html, can appear in the
    // error but is not returned. With ec, a failed lookup counts as no file instead of throwing.
    if (p.is_absolute() && fs::is_regular_file(p, ec)) return {p.string(), {}};
  }
  std::string error = "there is no help page";
  for (size_t i = 0; i < tried.size(); ++i) {
    error += (i == 0 ? " (not at " : ", nor at ") + tried[i].string();
  }
  return {{}, error + ")"};
}

std::string DesktopOpener::Start(const std::string& path) {
  const std::string opener = FindOnPath(kOpener);
  if (opener.empty()) {
    return std::string("cannot start ") + kOpener + ": it is not on PATH (it comes with xdg-utils)";
  }
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // A signal the program ignores would stay ignored across exec, so these go back to their
  // defaults.
  for (const int signo : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, signo);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  std::string program = kOpener, argument = path;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value, not errno.
  const int rc = posix_spawn(&pid, opener.c_str(), &files, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return std::string("cannot start ") + opener + ": " + std::strerror(rc);
  running_.push_back(pid);
  return {};
}

std::optional<std::string> DesktopOpener::Ended(bool wait) {
  for (auto it = running_.begin(); it != running_.end(); ++it) {
    int status = 0;
    // Waiting, only for the oldest.
    const bool block = wait && it == running_.begin();
    pid_t got = 0;
    do {
      // With wait, the first pass blocks on the oldest and then returns, so younger ones are not
      // looked at. With none running, the loop is skipped and nullopt comes back at once.
      got = ::waitpid(*it, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) continue;
    // This invalidates it, so every path below returns. The pid goes even when waitpid failed, and
    // the same failure is not told twice.
    running_.erase(it);
    if (got < 0) return std::string("cannot follow ") + kOpener + ": " + std::strerror(errno);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::string();
    return OpenerStatus(status);
  }
  return std::nullopt;
}

}  // namespace host
