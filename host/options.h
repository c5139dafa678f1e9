#pragma once
// The command line of equipot: one table of options, from which the parser
// takes each option's spelling, value and range, and --help its text.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/replay_script.h"

namespace host {

struct Options {
  std::string resources;     // empty: the default resource directory
  std::string replay;        // lesson (a script file, a link or a file holding one) to replay
  std::string link;          // lesson file whose link is printed
  std::string screenshot;    // PNG written when the run ends
  int screenshot_scale = 1;  // each screen pixel as N x N pixels of that PNG
  std::string record;        // replay script written from an interactive session
  bool show = false;         // play the replay script in the window
  // The pause before each action of a shown replay.
  int pace_ms = pc::kDefaultPaceMs;
  bool pace_given = false;  // --pace was given: it wins over a link's pace
  int scale = 0;            // 0: the largest that fits
  bool fullscreen = false;
  bool help = false;
  bool version = false;
};

// What an option sets: a flag, a text (a path, a link) or a whole number in
// [lo, hi]; `given`, if set, notes that the number was given.
struct Number {
  int Options::*field;
  int lo, hi;
  bool Options::*given = nullptr;
};
using OptionTarget = std::variant<bool Options::*, std::string Options::*, Number>;

// One form of an option in the help: the name of its value ("" for a flag)
// and what it does. The text is Markdown: `code` is shown without its
// backquotes in --help; "{range}" stands for a number's "lo to hi" and
// "{default}" for its default.
struct OptionUsage {
  std::string_view value;
  std::string_view text;
};

struct Option {
  std::string_view name;        // "--scale"
  std::string_view alias = {};  // another spelling ("-h"), or ""
  OptionTarget target;
  std::string_view needs = {};  // what the value is, for messages ("a number")
  OptionUsage usage;
  OptionUsage second_usage = {};  // another form of the value, if any
  // Given, the option is refused when this holds of the whole command line
  // (given: how many options it has), with this reason.
  bool (*refused_when)(const Options&, size_t given) = nullptr;
  std::string_view refusal = {};
};

// Every option, in the order of --help; the rules are checked in this order.
std::span<const Option> OptionTable();

enum class Markup { kPlain, kMarkdown };
// A usage's text with its placeholders filled in, as --help (kPlain) or the
// README (kMarkdown) shows it.
std::string UsageText(const Option& option, const OptionUsage& usage, Markup markup);

struct ParsedOptions {
  std::optional<Options> options;
  std::string error;  // set when options is empty
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);
// help_page: where the help page is, said at the end; "" when there is none.
std::string HelpText(const std::string& help_page = {});

// --resources, then $EQUIPOT_RESOURCES, then the installed data directory
// beside the executable, then the build's own resource directory.
std::string ResolveResourceDir(const Options& options, const char* env_value,
                               const std::string& executable_dir);

}  // namespace host
