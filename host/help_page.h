#pragma once
// The workbench's help, a page of its own (help/help.html, installed beside
// the resources), and the desktop's opener that shows it in the browser:
// the window's F1.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace host {

// Where the help page is, or why there is none.
struct HelpPage {
  std::string path;   // absolute; empty when there is none
  std::string error;  // set when path is empty
};
// The installed page beside the executable (executable_dir/../share/
// equipot/help.html, as installed), else the build tree's. Nothing from
// outside (no option, no environment) chooses it.
HelpPage FindHelpPage(const std::string& executable_dir);

// xdg-open at work on files, started without a shell and never waited for:
// its standard input /dev/null, no descriptor of ours but the output and
// error streams, a session of its own (a ^C for the program leaves the
// browser alone), the signals as a fresh process has them.
class DesktopOpener {
 public:
  DesktopOpener() = default;
  DesktopOpener(const DesktopOpener&) = delete;
  DesktopOpener& operator=(const DesktopOpener&) = delete;
  // An opener still at work is left to finish by itself.
  ~DesktopOpener() = default;

  // Starts xdg-open on path: "" when it started, else why not. xdg-open is
  // looked for in PATH's absolute folders alone.
  std::string Start(const std::string& path);
  // An opener that has ended since the last call: "" when it did its work,
  // else why not; nullopt while none has ended. wait: until the oldest ends.
  std::optional<std::string> Ended(bool wait = false);
  // How many are still at work.
  size_t running() const { return running_.size(); }

 private:
  std::vector<pid_t> running_;
};

}  // namespace host
