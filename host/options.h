#pragma once
// The command line of equipot.

#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
  std::string resources;     // empty: the default resource directory
  std::string replay;        // lesson (a script file, a link or a file holding one) to replay
  std::string link;          // lesson file whose link is printed
  std::string screenshot;    // PNG written when the run ends
  int screenshot_scale = 1;  // each screen pixel as N x N pixels of that PNG
  std::string record;        // replay script written from an interactive session
  bool show = false;         // play the replay script in the window
  int pace_ms = 200;         // pause before each action of a shown replay
  bool pace_given = false;   // --pace was given: it wins over a link's pace
  int scale = 0;             // 0: the largest that fits
  bool fullscreen = false;
  bool help = false;
  bool version = false;
};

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
