#pragma once
// Where the desktop's lesson comes from: a script file, a link (an argument
// holding "#lesson="), or a file whose only non-blank line is a link. Links
// are inflated with zlib (raw DEFLATE) piece by piece into the script
// reader, so that no more than the script limit is ever inflated.

#include <optional>
#include <string>
#include <string_view>

#include "pc/replay_script.h"

namespace host {

struct LoadedLesson {
  pc::ReplayScriptResult result;
  std::optional<int> pace_ms;  // the link's &pace=MS
};

// The lesson that --replay ARG names. Messages name the file, or "link"
// for a link given as the argument; the lines of a link's lesson are
// "link:LINE:".
LoadedLesson LoadLesson(const std::string& arg);

// The lesson in a link's DATA (base64url of raw DEFLATE), inflated into a
// reader named kLinkName; source names the link in messages about the data.
pc::ReplayScriptResult InflateLessonData(std::string_view data, std::string_view source);

// Raw DEFLATE of text, as a link carries it.
std::string DeflateLesson(std::string_view text);

struct MadeLink {
  std::string link;   // "equipot.html#lesson=DATA"
  std::string error;  // set when link is empty
};
// --link FILE: the link of the lesson in the file, which is read as --replay
// reads it and must be a good script.
MadeLink MakeLessonLink(const std::string& path);

}  // namespace host
