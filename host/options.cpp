#include "host/options.h"

#include <charconv>
#include <filesystem>

#ifndef EQUIPOT_RESOURCE_BUILD_DIR
#define EQUIPOT_RESOURCE_BUILD_DIR "resources"
#endif
#ifndef EQUIPOT_RESOURCE_INSTALL_DIR
#define EQUIPOT_RESOURCE_INSTALL_DIR "/usr/local/share/equipot"
#endif

namespace host {

std::string HelpText() {
  return R"(Usage: equipot [OPTION]...
Equipotential lines of point charges: a workbench for the physics classroom.

Place charges with the left mouse button and give each its value on the
keypad; the right button deletes a charge. "построить" asks for a potential
and draws its equipotential lines; "демонстрация" loads ten charges and
builds; "задание" shows the assignment; "очистить" empties the field;
"выход" ends the program.

Options:
  --resources DIR     read the graphics driver and fonts from DIR
                      (default: $EQUIPOT_RESOURCES, else the installed
                      resource directory)
  --scale N           show each screen pixel as N x N window pixels
                      (default: the largest scale that fits the screen)
  --fullscreen        fill the screen, keeping square pixels
  --replay FILE       run headless, with the mouse replayed from FILE
  --screenshot FILE   write the last screen to FILE (PNG) when the run ends
  --record FILE       write the session's mouse actions to FILE as a replay
                      script (a recorded lesson)
  --show              with --replay: play the script in the window instead
                      of headless
  --pace MS           with --show: pause MS milliseconds before each action
                      (default 200)
  --help              show this help and exit
  --version           show the version and exit

Replay scripts: one action per line, '#' starts a comment.
  move X Y            the pointer goes to (X, Y)
  press B, release B  button B (left, right, middle) goes down or up
  click X Y [B]       move, press and then release B (default left)
  shot FILE           write the current screen to FILE (PNG)

In the window, F11 toggles full screen and F12 saves a picture of the
screen (PNG) in the pictures directory, or the current directory where
there is none.

Exit status: 0 when the program ends through its exit button, the charge
limit, the window being closed or the end of a replay script; 1 when
graphics cannot be started; 2 for a bad command line or script, or a
screenshot that cannot be written; 3 for a fatal floating-point overflow;
128 + the signal's number after SIGINT or SIGTERM.
)";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--resources") {
      if (!value(o.resources)) return {std::nullopt, "--resources needs a directory"};
    } else if (a == "--replay") {
      if (!value(o.replay)) return {std::nullopt, "--replay needs a script file"};
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return {std::nullopt, "--screenshot needs a file name"};
    } else if (a == "--record") {
      if (!value(o.record)) return {std::nullopt, "--record needs a file name"};
    } else if (a == "--show") {
      o.show = true;
    } else if (a == "--scale" || a == "--pace") {
      const bool scale = a == "--scale";
      const int lo = scale ? 1 : 0, hi = scale ? 16 : 60000;
      std::string s;
      if (!value(s)) return {std::nullopt, a + " needs a number"};
      int n = 0;
      const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
      if (ec != std::errc() || end != s.data() + s.size() || n < lo || n > hi) {
        return {std::nullopt, a + " takes a whole number from " + std::to_string(lo) + " to " +
                                  std::to_string(hi) + ", not '" + s + "'"};
      }
      (scale ? o.scale : o.pace_ms) = n;
    } else {
      return {std::nullopt, "unknown option '" + a + "'"};
    }
  }
  if (o.show && o.replay.empty()) return {std::nullopt, "--show goes with --replay"};
  if (!o.record.empty() && !o.replay.empty()) {
    return {std::nullopt, "--record records a live session; it does not go with --replay"};
  }
  return {o, {}};
}

std::string ResolveResourceDir(const Options& options, const char* env_value,
                               const std::string& executable_dir) {
  if (!options.resources.empty()) return options.resources;
  if (env_value && *env_value) return env_value;
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!executable_dir.empty()) {
    const fs::path installed = fs::path(executable_dir) / ".." / "share" / "equipot";
    if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
  }
  if (fs::is_directory(EQUIPOT_RESOURCE_BUILD_DIR, ec)) return EQUIPOT_RESOURCE_BUILD_DIR;
  return EQUIPOT_RESOURCE_INSTALL_DIR;
}

}  // namespace host
