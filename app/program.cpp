/*
 * Ties start-up and main loop into one run, turns the exceptions that end it into a value, and
 * holds the state that a reset replaces.
 */
#include "app/program.h"

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/workbench.h"
#include "field/field_state.h"
#include "field/real6.h"
#include "gfx/graphics.h"
#include "pointer/pointer_state.h"

namespace app {

AppState& State() {
  static AppState state;
  return state;
}

void RunProgram(const std::string& resource_dir) {
  StartUp(resource_dir);
  RunMainLoop();
}

ProgramEnd RunToEnd(const std::string& resource_dir) {
  try {
    RunProgram(resource_dir);
  } catch (const os::ProcessExit& e) {
    return {e, {}};
  } catch (const field::FloatingPointOverflow& e) {
    // The exit record is built here, its code looked up from the ending; the other handler leaves
    // the error text empty.
    return {{os::Describe(os::Ending::kOverflow).code, os::Ending::kOverflow}, e.what()};
  }
}

void ResetProgramState() {
  State() = AppState{};
  field::ResetField();
  gfx::ResetGraphics();
  pointer::ResetPointer();
}

}  // namespace app
