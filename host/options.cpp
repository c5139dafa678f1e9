/*
 * Turns the command line into an Options value or a reason for refusing it, builds the help text,
 * and picks the resource directory. One constant table drives the first two: ParseOptions looks
 * each option up in it and lets Set store the value through the row's target, while HelpText
 * prints the same rows through HelpEntry and UsageText. Parsing has two stages, first each word by
 * itself and then, once the whole line is known, the rows' refused_when rules. ResolveResourceDir
 * reads the finished Options, so it comes after a successful parse. Apart from constants the
 * functions share no state.
 */
#include "host/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <set>

#include "pc/lesson_words.h"
#include "pc/printable.h"
#include "pc/replay_script.h"

#ifndef EQUIPOT_RESOURCE_BUILD_DIR
// This and the next macro are the last two places ResolveResourceDir turns to, and the build may
// define either. The default here is relative, so it is looked for under the current directory.
#define EQUIPOT_RESOURCE_BUILD_DIR "resources"
#endif
#ifndef EQUIPOT_RESOURCE_INSTALL_DIR
#define EQUIPOT_RESOURCE_INSTALL_DIR "/usr/local/share/equipot"
#endif

namespace host {

namespace {

// Upper end of both --scale and --screenshot-scale, and so the number that {range} shows for them
// in the help.
constexpr int kMaxScale = 16;

// True when a replay runs without a window. The rows for --scale and --fullscreen test it, so
// --replay f --scale 2 is refused, and adding --show makes it pass.
constexpr bool Headless(const Options& o) { return !o.replay.empty() && !o.show; }

// An option is one row. Where two of them are refused, the first in this
// order gives the reason.
constexpr std::array kOptions{
    Option{.name = "--resources",
           .target = &Options::resources,
           .needs = "a directory",
           .usage = {"DIR",
                     "read the graphics driver and the fonts from DIR (default: "
                     "`$EQUIPOT_RESOURCES`, else the installed resource directory, else the "
                     "build's `resources/`)"}},
    Option{.name = "--replay",
           .target = &Options::replay,
           .needs = "a lesson file or link",
           .usage = {"FILE",
                     "run headless, with the mouse replayed from FILE: a lesson (a script, "
                     "below), or a file whose only non-blank line is a lesson's link"},
           .second_usage = {"LINK",
                            "the same from a lesson's link, `ADDRESS#lesson=DATA` with perhaps "
                            "`&pace=MS`, which paces it with `--show`"}},
    Option{
        .name = "--link",
        .target = &Options::link,
        .needs = "a lesson file",
        .usage = {"FILE",
                  "print the link of the lesson in FILE, `equipot.html#lesson=DATA`, on one "
                  "line, and exit; FILE must be a good lesson"},
        .refused_when = [](const Options&, size_t given) { return given > 1; },
        .refusal = "--link prints a lesson's link and runs nothing; it goes with no other option"},
    Option{.name = "--show",
           .target = &Options::show,
           .usage = {"",
                     "with `--replay`: play the script in the window instead of headless; its "
                     "last screen stays, the title saying the lesson has ended, until the "
                     "window is closed"},
           .refused_when = [](const Options& o, size_t) { return o.replay.empty(); },
           .refusal = "--show goes with --replay"},
    Option{.name = "--pace",
           .target = Number{&Options::pace_ms, 0, pc::kMaxPaceMs, &Options::pace_given},
           .needs = "a number",
           .usage = {"MS",
                     "with `--show`: pause MS milliseconds ({range}) before each action "
                     "(default: the link's `&pace=`, else {default}; `--pace` wins over a "
                     "link's)"},
           .refused_when = [](const Options& o, size_t) { return !o.show; },
           .refusal = "--pace goes with --show: it paces a replay shown in the window"},
    Option{.name = "--scale",
           .target = Number{&Options::scale, 1, kMaxScale},
           .needs = "a number",
           .usage = {"N",
                     "the window opens with each screen pixel as N×N window pixels, N from "
                     "{range} (at most the largest whole N that fits the screen; a larger N is "
                     "lowered, with a line on stderr); by default it opens as large as the "
                     "screen allows"},
           .refused_when = [](const Options& o, size_t) { return Headless(o); },
           .refusal = "--scale sets the window, and a replay without --show has none"},
    Option{.name = "--fullscreen",
           .target = &Options::fullscreen,
           .usage = {"", "fill the screen, letterboxed, with square pixels (F11 toggles it too)"},
           .refused_when = [](const Options& o, size_t) { return Headless(o); },
           .refusal = "--fullscreen sets the window, and a replay without --show has none"},
    Option{.name = "--screenshot",
           .target = &Options::screenshot,
           .needs = "a file name",
           .usage = {"FILE",
                     "write the last screen to FILE when the run ends (indexed PNG, the 16 VGA "
                     "colours as palette); a file's name must end in `.png` (any case), a "
                     "device or FIFO (`/dev/stdout`) takes any name"}},
    Option{.name = "--screenshot-scale",
           .target = Number{&Options::screenshot_scale, 1, kMaxScale},
           .needs = "a number",
           .usage = {"N",
                     "with `--screenshot`: each screen pixel as an N×N block (nearest "
                     "neighbour), a 640N×480N picture for print (4: 2560×1920); N from {range}, "
                     "default {default}, the exact 640×480 screen"},
           .refused_when = [](const Options& o, size_t) { return o.screenshot.empty(); },
           .refusal = "--screenshot-scale scales the picture of --screenshot, which is not given"},
    Option{.name = "--record",
           .target = &Options::record,
           .needs = "a file name",
           .usage = {"FILE",
                     "write every pointer move, press and release of the session as a replay "
                     "script (a recorded lesson): to `FILE.recording` while the session runs, "
                     "which becomes FILE when it ends; an existing FILE stays until then"},
           .refused_when = [](const Options& o, size_t) { return !o.replay.empty(); },
           .refusal = "--record records a live session; it does not go with --replay"},
    Option{.name = "--help",
           .alias = "-h",
           .target = &Options::help,
           .usage = {"", "show this help and exit"}},
    Option{.name = "--version",
           .target = &Options::version,
           .usage = {"", "show the version and exit"}},
};

// Joins several lambdas into one callable, from whose overloads std::visit picks by the type the
// variant holds.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// clang 14 deduces no aggregate's arguments by itself.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Leaves options empty, which is how a caller tells a refusal from a result.
ParsedOptions Refused(std::string why) { return {std::nullopt, std::move(why)}; }

// Sets what the option sets from its value ("" for a flag); says why not.
std::optional<std::string> Set(const Option& option, const std::string& s, Options& o) {
  // Each alternative of OptionTarget needs a lambda here. They write through a member pointer, so
  // the table's row decides which field of o changes.
  return std::visit(
      Overloaded{[&](bool Options::*flag) -> std::optional<std::string> {
                   o.*flag = true;
                   return std::nullopt;
                 },
                 [&](std::string Options::*text) -> std::optional<std::string> {
                   // Stored as typed. ParseOptions has already refused an empty value, so an empty
                   // field still means that the option was not given.
                   o.*text = s;
                   return std::nullopt;
                 },
                 [&](const Number& number) -> std::optional<std::string> {
                   int n = 0;
                   // from_chars skips no blanks, takes no plus sign and reports overflow through
                   // ec. For 4x it sets n to 4 but stops at the x, so comparing end with the end
                   // of the text is what refuses it.
                   const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
                   if (ec != std::errc() || end != s.data() + s.size() || n < number.lo ||
                       n > number.hi) {
                     // The bounds come from the row, so --scale 20 is answered with the range 1 to
                     // 16.
                     return std::string(option.name) + " takes a whole number from " +
                            std::to_string(number.lo) + " to " + std::to_string(number.hi) +
                            ", not '" + pc::Printable(s, pc::kEchoedWordBytes) + "'";
                   }
                   o.*number.field = n;
                   // Set for --pace only: pace_ms starts with a default, so its value alone cannot
                   // show whether the option was typed.
                   if (number.given) o.*number.given = true;
                   return std::nullopt;
                 }},
      option.target);
}

std::string Replaced(std::string text, std::string_view from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Moves past the text just put in, so a replacement that contains the searched word is not
    // replaced again without end.
    at += to.size();
  }
  return text;
}

// Columns of UTF-8 text: one a character.
size_t Columns(std::string_view s) {
  // A UTF-8 continuation byte has 10 as its top bits and is left out of the count. The × in N×N is
  // the two bytes C3 97, so N×N has four bytes but three columns.
  return static_cast<size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The usage as --help lists it: its form, then its text wrapped beside it.
std::string HelpEntry(const Option& option, const OptionUsage& usage) {
  // Texts start after column 22 and lines end by column 76, which leaves 54 columns for the words.
  constexpr size_t kIndent = 22, kWidth = 76;
  std::string form = std::string("  ").append(option.name);
  if (!usage.value.empty()) form.append(" ").append(usage.value);
  if (!option.alias.empty()) form.append(", ").append(option.alias);
  std::vector<std::string> lines{""};
  const std::string text = UsageText(option, usage, Markup::kPlain);
  for (size_t at = 0; at < text.size();) {
    // For the last word find gives npos, which min turns into the end of the text; at then steps
    // one past it and the loop stops.
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = std::string_view(text).substr(at, end - at);
    // The 1 is the space before the word. An empty line takes any word, so one wider than 54
    // columns gets its own line and runs over instead of being cut.
    if (!lines.back().empty() && kIndent + Columns(lines.back()) + 1 + Columns(word) > kWidth) {
      lines.emplace_back();
    }
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    at = end + 1;
  }
  const size_t width = Columns(form);
  // At least two blanks separate form and text. --screenshot FILE is 19 columns with its indent
  // and gets 3 blanks; --screenshot-scale N is 22, so its text begins on the next line. Without
  // the test kIndent - width could wrap around, both being unsigned.
  std::string out = form + (width + 2 > kIndent ? "\n" + std::string(kIndent, ' ')
                                                : std::string(kIndent - width, ' '));
  for (size_t i = 0; i < lines.size(); ++i) {
    // The first line follows the padding already in out, so only the later ones are indented.
    out += (i ? std::string(kIndent, ' ') : std::string()) + lines[i] + "\n";
  }
  return out;
}

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const Option> OptionTable() { return kOptions; }

std::string UsageText(const Option& option, const OptionUsage& usage, Markup markup) {
  std::string text(usage.text);
  // Flags and texts carry no range or default, so a placeholder in their usage would stay as
  // written.
  if (const auto* number = std::get_if<Number>(&option.target)) {
    text =
        Replaced(text, "{range}", std::to_string(number->lo) + " to " + std::to_string(number->hi));
    // The default is read from a fresh Options, so the help follows the initialisers in the
    // struct: --screenshot-scale shows 1.
    text = Replaced(text, "{default}", std::to_string(Options{}.*number->field));
  }
  if (markup == Markup::kPlain) std::erase(text, '`');
  return text;
}

std::string HelpText(const std::string& help_page) {
  // The help ends with the page's location, so an empty help_page is replaced by words that say
  // where it was expected.
  const std::string page =
      help_page.empty() ? "share/equipot/help.html beside the program's bin directory, which is "
                          "not there"
                        : help_page;
  std::string help = R"(Usage: equipot [OPTION]...
Equipotential lines of point charges: a workbench for the physics classroom.

Place charges with the left mouse button and give each its value on the
keypad; the right button deletes a charge. "построить" asks for a potential
and draws its equipotential lines; "демонстрация" loads ten charges and
builds; "задание" shows the assignment; "очистить" empties the field;
"выход" ends the program.

Options (the value may also follow an '='; --scale=2):
)";
  // An option with a second form, such as --replay with FILE and LINK, takes two entries.
  for (const Option& option : kOptions) {
    help += HelpEntry(option, option.usage);
    if (!option.second_usage.text.empty()) help += HelpEntry(option, option.second_usage);
  }
  const app::Box& area = pc::lesson::kChargeArea;
  const auto range = [](int lo, int hi) { return std::to_string(lo) + ".." + std::to_string(hi); };
  // The raw string is cut wherever a limit goes, so these figures change with the pc constants.
  // The shift by 20 drops any remainder, so the MiB figure is exact only while kMaxScriptBytes is
  // a whole number of MiB.
  help += R"(
Files are checked before the program starts. A regular file is replaced
only by a complete new one; a device or FIFO (/dev/stdout) is written
through; a symbolic link writes the file it points at.

Replay scripts and lessons: one action per line, '#' starts a comment; at
most )" + std::to_string(pc::kMaxScriptBytes) +
          " bytes (" + std::to_string(pc::kMaxScriptBytes >> 20) + " MiB), and " +
          std::to_string(pc::kMaxLineBytes) + R"( bytes a line.
  move X Y            the pointer goes to (X, Y)
  press B, release B  button B (left, right, middle) goes down or up
  click X Y [B]       move, press and then release B (default left)
  shot FILE           write the current screen to FILE (PNG): a name below
                      the current folder, ending in .png
Lesson words, each played as the clicks a student makes:
  charge X Y VALUE    click the field at (X, Y) (x )" +
          range(area.x1, area.x2) + ", y " + range(area.y1, area.y2) + R"(),
                      type VALUE ()" +
          range(-pc::lesson::kMostCharge, pc::lesson::kMostCharge) + R"() on the keypad, OK
  delete X Y          right click on (X, Y)
  build POTENTIAL     the build button, type POTENTIAL ()" +
          range(-pc::lesson::kMostPotential, pc::lesson::kMostPotential) + R"(), OK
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
  return help;
}

// Goes through the words from left to right and stops at the first fault, so one reason is
// reported however many there are, and the Options filled so far is dropped.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  Options o;
  std::set<std::string_view> given;  // as spelled: "-h" and "--help" are two
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Catches an empty word and a lone dash as well as plain words. The hint about --replay is
    // left out for an empty word, which has nothing to put in it.
    if (a.size() < 2 || a[0] != '-') {
      return Refused("stray argument '" + pc::Printable(a, pc::kEchoedWordBytes) +
                     "': equipot takes options only" +
                     (a.empty() ? std::string()
                                : " (to replay a script: --replay " +
                                      pc::Printable(a, pc::kEchoedWordBytes) + ")"));
    }
    // Only the first = splits, so --resources=a=b has the value a=b. A word with a single dash is
    // not split: -h=1 is looked up whole and is unknown.
    const size_t equals = a.starts_with("--") ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, equals);
    // Spellings must match in full; an abbreviation such as --res is unknown.
    const auto option = std::find_if(kOptions.begin(), kOptions.end(), [&name](const Option& s) {
      return s.name == name || (!s.alias.empty() && s.alias == name);
    });
    if (option == kOptions.end()) {
      return Refused("unknown option '" + pc::Printable(name, pc::kEchoedWordBytes) + "'");
    }
    // The set holds views, so the table's own spelling goes in and not name, which ends with this
    // turn of the loop. The set's size later serves as the count of options in the rule for
    // --link.
    if (!given.insert(name == option->name ? option->name : option->alias).second) {
      return Refused(name + " is given twice");
    }
    const bool flag = std::holds_alternative<bool Options::*>(option->target);
    std::string value;
    if (flag) {
      // Even an empty value is refused, as in --show=.
      if (equals != std::string::npos) return Refused(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = a.substr(equals + 1);
    } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
      // Stepping i keeps the value from being read as an option on the next turn. A single dash is
      // let through: --pace -5 takes -5 as its value, and Set then refuses it by range. A value
      // that begins with two dashes has to follow an =.
      value = args[++i];
    } else {
      return Refused(name + " needs " + std::string(option->needs));
    }
    // Reached by --replay= and by an empty next word. The rules below read an empty replay or
    // screenshot as not given, so an empty value must not get past here.
    if (!flag && value.empty()) {
      return Refused(name + " needs " + std::string(option->needs) + ", not an empty one");
    }
    if (auto e = Set(*option, value, o)) return Refused(*e);
  }
  // Help and version win over the rules, so --help --show is accepted though --show alone is not.
  // A fault in a single word has already been returned by now, even beside --help.
  if (o.help || o.version) return {o, {}};
  // Each option must do something in the mode the command line chose.
  for (const Option& option : kOptions) {
    // The rules wait for the whole line, so --show may stand before --replay. The set holds the
    // spelling that was used, so both are looked up.
    const bool was_given =
        given.contains(option.name) || (!option.alias.empty() && given.contains(option.alias));
    // With --link f --pace 100 both rows would refuse, and --link answers because its row is
    // earlier.
    if (was_given && option.refused_when && option.refused_when(o, given.size())) {
      return Refused(std::string(option.refusal));
    }
  }
  return {o, {}};
}

std::string ResolveResourceDir(const Options& options, const char* env_value,
                               const std::string& executable_dir) {
  // An explicit directory is returned without a look at the disk, so a mistyped one is not
  // silently replaced by a default.
  if (!options.resources.empty()) return options.resources;
  // A variable set to nothing counts as unset.
  if (env_value && *env_value) return env_value;
  namespace fs = std::filesystem;
  // With an error code is_directory does not throw; a failed lookup reads as no directory and the
  // search goes on.
  std::error_code ec;
  if (!executable_dir.empty()) {
    // An executable in /opt/x/bin gives /opt/x/share/equipot; lexically_normal folds the .. in the
    // text alone.
    const fs::path installed = fs::path(executable_dir) / ".." / "share" / "equipot";
    if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
  }
  if (fs::is_directory(EQUIPOT_RESOURCE_BUILD_DIR, ec)) return EQUIPOT_RESOURCE_BUILD_DIR;
  // Returned whether or not it exists, so the caller gets a name in any case.
  return EQUIPOT_RESOURCE_INSTALL_DIR;
}

}  // namespace host
