#pragma once
// Pictures of the screen: the bar's "save picture", a download the visitor
// asked for, and a lesson's shot actions, which are only offered under the
// screen (a lesson may be a stranger's). The same indexed PNG as the
// desktop's --screenshot.

#include <string>

#include "gfx/graphics.h"
#include "os/safe_file.h"

namespace web {

// The current screen, offered under a name with the date and time: each
// screen pixel as scale x scale pixels (1: the exact 640x480 picture).
void SavePicture(int scale = 1);
// A lesson's shot: offered to be saved under the base name of the path when
// that is a plain name, else under "shot.png"; the path names no file of the
// visitor's.
os::WriteResult OfferShot(const std::string& path, const gfx::Framebuffer& screen);

}  // namespace web
