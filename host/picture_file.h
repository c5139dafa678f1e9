#pragma once
// Where F12 puts a picture of the screen: the user's pictures directory
// (XDG), or the current directory where there is none.

#include <ctime>
#include <string>

#include "gfx/graphics.h"
#include "os/safe_file.h"

namespace host {

// home and xdg_config: $HOME and $XDG_CONFIG_HOME (either may be empty).
std::string PicturesDirectory(const std::string& home, const std::string& xdg_config);
// A file name in dir made from the local time, not yet taken.
std::string NewPictureName(const std::string& dir, std::time_t now);
// Writes screen as a new picture in dir (never over an existing file): the
// absolute path written, or the one tried and the system's reason.
os::WriteResult SaveNewPicture(const std::string& dir, std::time_t now,
                               const gfx::Framebuffer& screen);
// F12: the screen as a new picture in the pictures directory of $HOME and
// $XDG_CONFIG_HOME, named from the time now.
os::WriteResult SaveScreenPicture(const gfx::Framebuffer& screen);

}  // namespace host
