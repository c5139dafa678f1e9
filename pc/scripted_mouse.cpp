/*
 * Plays a replay script as mouse input, driven by the program's own mouse calls. Each call first
 * checks for a signal, but only a button poll moves the script on, by one action. That action
 * changes the driver's state or writes a picture, and a failed picture ends the run.
 */
#include "pc/scripted_mouse.h"

#include <cstdio>
#include <string>

#include "gfx/graphics.h"
#include "os/process.h"
#include "pc/printable.h"
#include "pc/signal_flag.h"

namespace pc {

void ScriptedMouse::BeforeFunction(pointer::MouseFunction function) {
  ExitIfSignalled();
  if (!IsButtonPoll(function)) return;
  // OnScriptEnd must not return, in an override either: the next line would read past the last
  // action.
  if (next_ == script_.actions.size()) OnScriptEnd();
  Take(script_.actions[next_++]);
}

void ScriptedMouse::OnScriptEnd() { os::ExitProcess(os::Ending::kReplayEnd); }

void ScriptedMouse::Take(const ReplayAction& action) {
  switch (action.kind) {
    case ReplayAction::Kind::kMove:
      MoveTo(action.x, action.y);
      return;
    case ReplayAction::Kind::kPress:
      Press(action.button);
      return;
    case ReplayAction::Kind::kRelease:
      Release(action.button);
      return;
    case ReplayAction::Kind::kMoveAndPress:
      // The move comes first, so the press happens at the new position within the same poll.
      MoveTo(action.x, action.y);
      Press(action.button);
      return;
    case ReplayAction::Kind::kShot:
      // A picture asked for and not written must not pass for a good run.
      const std::string& path = script_.ShotPath(action);
      if (const os::WriteResult written = write_shot_(path, gfx::Screen()); !written) {
        const std::string message = "equipot: " + Printable(script_.file_name) + ":" +
                                    std::to_string(action.line) + ": cannot write " +
                                    Printable(path) + ": " + written.error + "\n";
        std::fputs(message.c_str(), stderr);
        os::ExitProcess(os::Ending::kShotFailed);
      }
      return;
  }
}

}  // namespace pc
