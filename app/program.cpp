#include "app/program.h"

#include "app/keypad_dialog.h"
#include "app/main_loop.h"
#include "app/task_dialog.h"
#include "app/workbench.h"
#include "field/charge_table.h"
#include "field/construction.h"
#include "gfx/graphics.h"
#include "pointer/mouse_services.h"
#include "pointer/pointer_services.h"

namespace app {

void RunProgram(const std::string& resource_dir) {
  StartUp(resource_dir);
  RunMainLoop();
}

void ResetProgramState() {
  ResetMainLoop();
  EntryValue = 0;
  DigitCount = 0;
  PageCounter = 0;
  ShownPage = 0;
  CaptionFont = 0;
  field::ResetChargeTable();
  field::ResetConstruction();
  gfx::ResetGraphics();
  pointer::MouseServices() = {};
  pointer::PointerServiceRegisters() = {};
}

}  // namespace app
