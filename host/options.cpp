#include "host/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <set>

#include "host/printable.h"
#include "host/replay_script.h"

#ifndef EQUIPOT_RESOURCE_BUILD_DIR
#define EQUIPOT_RESOURCE_BUILD_DIR "resources"
#endif
#ifndef EQUIPOT_RESOURCE_INSTALL_DIR
#define EQUIPOT_RESOURCE_INSTALL_DIR "/usr/local/share/equipot"
#endif

namespace host {

std::string HelpText(const std::string& help_page) {
  const std::string page =
      help_page.empty() ? "share/equipot/help.html beside the program's bin directory, which is "
                          "not there"
                        : help_page;
  return R"(Usage: equipot [OPTION]...
Equipotential lines of point charges: a workbench for the physics classroom.

Place charges with the left mouse button and give each its value on the
keypad; the right button deletes a charge. "построить" asks for a potential
and draws its equipotential lines; "демонстрация" loads ten charges and
builds; "задание" shows the assignment; "очистить" empties the field;
"выход" ends the program.

Options (the value may also follow an '='; --scale=2):
  --resources DIR     read the graphics driver and fonts from DIR
                      (default: $EQUIPOT_RESOURCES, else the installed
                      resource directory)
  --scale N           open the window with each screen pixel as N x N
                      window pixels, at most the largest that fits the
                      screen (default: as large as the screen allows)
  --fullscreen        fill the screen, keeping square pixels
  --replay FILE       run headless, with the mouse replayed from FILE, a
                      lesson: a script, or a file holding a lesson's link
  --replay LINK       ... from a lesson's link (ADDRESS#lesson=DATA, with
                      perhaps &pace=MS, which paces it with --show)
  --link FILE         print the link of the lesson in FILE and exit
  --screenshot FILE   write the last screen to FILE (PNG) when the run ends;
                      a file's name must end in .png (a device or FIFO,
                      such as /dev/stdout, takes any name)
  --screenshot-scale N
                      with --screenshot: each screen pixel as N x N pixels
                      of the picture, 640N x 480N, for print (1 to 16;
                      default 1, the screen as it is)
  --record FILE       write the session's mouse actions as a replay script
                      (a recorded lesson): to FILE.recording while the
                      session runs, which becomes FILE when it ends; an
                      existing FILE stays until then
  --show              with --replay: play the script in the window instead
                      of headless; its last screen stays until the window
                      is closed
  --pace MS           with --show: pause MS milliseconds before each action
                      (default: a link's pace, else 200)
  --help              show this help and exit
  --version           show the version and exit

Files are checked before the program starts. A regular file is replaced
only by a complete new one; a device or FIFO (/dev/stdout) is written
through; a symbolic link writes the file it points at.

Replay scripts and lessons: one action per line, '#' starts a comment; at
most 16777216 bytes (16 MiB), and 4096 bytes a line.
  move X Y            the pointer goes to (X, Y)
  press B, release B  button B (left, right, middle) goes down or up
  click X Y [B]       move, press and then release B (default left)
  shot FILE           write the current screen to FILE (PNG): a name below
                      the current folder, ending in .png
Lesson words, each played as the clicks a student makes:
  charge X Y VALUE    click the field at (X, Y) (x 26..614, y 46..394),
                      type VALUE (-99..99) on the keypad, OK
  delete X Y          right click on (X, Y)
  build POTENTIAL     the build button, type POTENTIAL (-999..999), OK
  demo [POTENTIAL]    the demonstration button, OK (or POTENTIAL first)
  task                the task button, its second page, OK
  clear, exit         the clear or the exit button
  wait MS             shown (--show): hold the screen MS ms longer

In the window, F1 opens the help in the browser, F11 toggles full screen
and F12 saves a picture of the screen (PNG) in the pictures directory, or
the current directory where there is none; the title shows where it went,
or why it was not saved.

The workbench's rules, in Russian and English, are in the help page, which
F1 opens and any browser shows:
)" + page +
         R"(

Exit status: 0 when the program ends through its exit button, the charge
limit, the window being closed or the end of a replay script; 1 when
graphics cannot be started; 2 for a bad command line or script, or a
file that cannot be written; 3 for a fatal floating-point overflow;
4 when the connection to the display is lost; 128 + the signal's number
after SIGHUP, SIGINT or SIGTERM. Every one of these ends in order: the
screenshot is written and a recording kept.
)";
}

namespace {

enum class Takes { kNothing, kPath, kNumber };

struct OptionSpec {
  std::string_view name;
  Takes takes;
  std::string_view value;  // what the value is, for messages
  int lo = 0, hi = 0;      // a number's range
};
constexpr int kMaxScale = 16;
constexpr std::array<OptionSpec, 13> kOptions{{
    {"--help", Takes::kNothing, ""},
    {"--version", Takes::kNothing, ""},
    {"--resources", Takes::kPath, "a directory"},
    {"--scale", Takes::kNumber, "a number", 1, kMaxScale},
    {"--fullscreen", Takes::kNothing, ""},
    {"--replay", Takes::kPath, "a lesson file or link"},
    {"--link", Takes::kPath, "a lesson file"},
    {"--screenshot", Takes::kPath, "a file name"},
    {"--screenshot-scale", Takes::kNumber, "a number", 1, kMaxScale},
    {"--record", Takes::kPath, "a file name"},
    {"--show", Takes::kNothing, ""},
    {"--pace", Takes::kNumber, "a number", 0, kMaxPaceMs},
    {"-h", Takes::kNothing, ""},
}};

ParsedOptions Refused(std::string why) { return {std::nullopt, std::move(why)}; }

std::optional<std::string> SetNumber(const OptionSpec& spec, const std::string& s, int& out) {
  const std::string_view name = spec.name;
  const int lo = spec.lo, hi = spec.hi;
  int n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n < lo || n > hi) {
    return std::string(name) + " takes a whole number from " + std::to_string(lo) + " to " +
           std::to_string(hi) + ", not '" + Printable(s, kEchoedWordBytes) + "'";
  }
  out = n;
  return std::nullopt;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  Options o;
  std::set<std::string_view> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-') {
      return Refused(
          "stray argument '" + Printable(a, kEchoedWordBytes) + "': equipot takes options only" +
          (a.empty() ? std::string()
                     : " (to replay a script: --replay " + Printable(a, kEchoedWordBytes) + ")"));
    }
    const size_t equals = a.starts_with("--") ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, equals);
    const auto spec = std::find_if(kOptions.begin(), kOptions.end(),
                                   [&name](const OptionSpec& s) { return s.name == name; });
    if (spec == kOptions.end()) {
      return Refused("unknown option '" + Printable(name, kEchoedWordBytes) + "'");
    }
    if (!given.insert(spec->name).second) {
      return Refused(std::string(spec->name) + " is given twice");
    }
    std::string value;
    if (spec->takes == Takes::kNothing) {
      if (equals != std::string::npos) return Refused(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = a.substr(equals + 1);
    } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
      value = args[++i];
    } else {
      return Refused(name + " needs " + std::string(spec->value));
    }
    if (spec->takes != Takes::kNothing && value.empty()) {
      return Refused(name + " needs " + std::string(spec->value) + ", not an empty one");
    }
    if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--fullscreen") {
      o.fullscreen = true;
    } else if (name == "--show") {
      o.show = true;
    } else if (name == "--resources") {
      o.resources = value;
    } else if (name == "--replay") {
      o.replay = value;
    } else if (name == "--link") {
      o.link = value;
    } else if (name == "--screenshot") {
      o.screenshot = value;
    } else if (name == "--record") {
      o.record = value;
    } else if (auto e = SetNumber(*spec, value,
                                  name == "--scale"              ? o.scale
                                  : name == "--screenshot-scale" ? o.screenshot_scale
                                                                 : o.pace_ms)) {
      return Refused(*e);
    }
  }
  if (o.help || o.version) return {o, {}};
  o.pace_given = given.contains("--pace");
  if (!o.link.empty() && given.size() > 1) {
    return Refused("--link prints a lesson's link and runs nothing; it goes with no other option");
  }
  // Each option must do something in the mode the command line chose.
  const bool headless = !o.replay.empty() && !o.show;
  if (o.show && o.replay.empty()) return Refused("--show goes with --replay");
  if (given.contains("--pace") && !o.show) {
    return Refused("--pace goes with --show: it paces a replay shown in the window");
  }
  if (headless && given.contains("--scale")) {
    return Refused("--scale sets the window, and a replay without --show has none");
  }
  if (headless && o.fullscreen) {
    return Refused("--fullscreen sets the window, and a replay without --show has none");
  }
  if (given.contains("--screenshot-scale") && o.screenshot.empty()) {
    return Refused("--screenshot-scale scales the picture of --screenshot, which is not given");
  }
  if (!o.record.empty() && !o.replay.empty()) {
    return Refused("--record records a live session; it does not go with --replay");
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
