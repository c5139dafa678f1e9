#include "app/program.h"

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/workbench.h"
#include "field/field_state.h"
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

void ResetProgramState() {
  State() = AppState{};
  field::ResetField();
  gfx::ResetGraphics();
  pointer::ResetPointer();
}

}  // namespace app
