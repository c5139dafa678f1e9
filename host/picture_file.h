#pragma once
// Where F12 puts a picture of the screen: the user's pictures directory
// (XDG), or the current directory where there is none.

#include <ctime>
#include <string>

namespace host {

// home and xdg_config: $HOME and $XDG_CONFIG_HOME (either may be empty).
std::string PicturesDirectory(const std::string& home, const std::string& xdg_config);
// A file name in dir made from the local time, not yet taken.
std::string NewPictureName(const std::string& dir, std::time_t now);

}  // namespace host
