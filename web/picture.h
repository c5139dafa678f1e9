#pragma once
// Pictures of the screen as downloads: the bar's "save picture" and a
// lesson's shot actions. The same indexed PNG as the desktop's --screenshot.

#include <string>

#include "gfx/graphics.h"
#include "host/safe_file.h"

namespace web {

// The current screen, offered under a name with the date and time.
void SavePicture();
// A lesson's shot: offered under the base name of the path; the path names
// no file of the visitor's.
host::WriteResult OfferShot(const std::string& path, const gfx::Framebuffer& screen);

}  // namespace web
