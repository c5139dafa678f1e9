#pragma once
// One run of the program as every host makes it: the display and the
// session's mouse installed, the program run to its end (app::RunToEnd),
// both taken down again, and the recording kept or given up. What the host
// then says (a line on stderr, a sentence under the page's screen) it takes
// from what this returns.

#include <string>
#include <vector>

#include "app/program.h"
#include "gfx/graphics.h"
#include "os/safe_file.h"
#include "pc/session_mouse.h"
#include "pc/session_recorder.h"

namespace pc {

struct SessionEnd {
  app::ProgramEnd end;
  // Whether graphics started: without it nothing was shown or recorded.
  bool graphics_started = false;
  // Why it went wrong, for the person who can fix it: a fatal error's
  // words, why graphics did not start.
  std::vector<std::string> faults;
  // The recording: where it now is, or why it could not be kept (its
  // error then also names where what was recorded is). Empty without one.
  os::WriteResult recording;
};

// recorder may be null. A run that ends as os::Ending::kRestart keeps no
// recording: it is given up for the next session.
SessionEnd RunSession(const std::string& resource_dir, gfx::Display& display, SessionMouse& mouse,
                      SessionRecorder* recorder);

}  // namespace pc
