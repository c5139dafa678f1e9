#include "app/main_loop.h"

#include "app/decimal_text.h"
#include "app/dialog_support.h"
#include "app/keypad_dialog.h"
#include "app/task_dialog.h"
#include "app/workbench.h"
#include "field/charge_table.h"
#include "field/construction.h"
#include "gfx/graphics.h"
#include "pointer/mouse_services.h"
#include "pointer/pointer_services.h"

namespace app {

uint8_t ButtonStatus = 0;
Point ClickPosition{0, 0};

namespace {

constexpr uint8_t kLeftButton = 0;
constexpr int16_t kChargeLimitSlot = 20;

Point remembered{0, 0};

void SetMainPointerWindow() {
  const Box& w = kMainPointerWindow;
  pointer::MouseSetWindow(w.x1, w.y1, w.x2, w.y2);
}

bool ToolbarHit(ToolbarCommand command) {
  return ButtonStatus == kLeftAlone &&
         StrictlyInside(Button(command).hit, ClickPosition.x, ClickPosition.y);
}

void PointerReadout(Point at) {
  FillBar(kReadoutBox, gfx::kBlack);
  // "x,y" with no spaces, in whatever colour the last cycle left current.
  const DecimalText x(at.x), y(at.y);
  char text[13];
  std::size_t n = 0;
  for (char c : x.view()) text[n++] = c;
  text[n++] = ',';
  for (char c : y.view()) text[n++] = c;
  gfx::OutTextXY(kReadoutAt.x, kReadoutAt.y, std::string_view(text, n));
}

void DeletionFlow(int16_t slot) {
  field::DeleteCharge(slot);
  pointer::MouseHideCursor();
  RedrawWorkbench(Charges::kPlaced);
  SetMainPointerWindow();
  field::EmptyDrawnPoints();
  pointer::MouseShowCursor();
}

void PlacementFlow(Point press) {
  pointer::PointerHide();
  // The preview: a ring in the cycle's light cyan, emptied to the field's grey.
  gfx::Circle(press.x, press.y, kGlyphRadius);
  gfx::SetFillStyle(gfx::kSolidFill, gfx::kLightGrey);
  gfx::FloodFill(press.x, press.y, gfx::kLightCyan);
  pointer::PointerShow();
  field::PlaceCharge(ClickPosition.x, ClickPosition.y);
  pointer::PointerHide();
  EntryValue = field::kDefaultChargeValue;
  KeypadDialog(kChargeVariant);
  pointer::MouseHideCursor();
  RedrawWorkbench(Charges::kWithPending);
  field::EmptyDrawnPoints();
  SetMainPointerWindow();
  pointer::MouseShowCursor();
  field::CommitCharge();
}

void TaskFlow() {
  TaskDialog();
  pointer::MouseHideCursor();
  RedrawWorkbench(Charges::kPlaced);
  // The last build's lines come back in light red; older ones stay gone.
  for (int16_t i = 1; i <= field::NextDrawn - 1; ++i) {
    gfx::PutPixel(field::DrawnPoints.x[i], field::DrawnPoints.y[i], gfx::kLightRed);
  }
  SetMainPointerWindow();
  pointer::MouseShowCursor();
}

void ClearFlow() {
  field::ClearCharges();
  field::EmptyDrawnPoints();
  RedrawWorkbench(Charges::kNone);
  SetMainPointerWindow();
  pointer::PointerShow();
}

void BuildFlow() {
  pointer::PointerHide();
  field::TargetPotential = 100;  // every build starts from it, whatever the last one took
  KeypadDialog(kPotentialVariant);
  // Two hides: both shows below are needed to bring the pointer back.
  pointer::MouseHideCursor();
  pointer::PointerHide();
  RedrawWorkbench(Charges::kPlaced);
  field::RepaintPreviousLines();
  field::BuildEquipotentials();
  SetMainPointerWindow();
  pointer::PointerShow();
  pointer::MouseShowCursor();
}

void SetUp() {
  bool present = false;
  uint8_t buttons = 0;
  pointer::PointerReset(present, buttons);  // neither report is consulted
  SetMainPointerWindow();
  pointer::MouseShowCursor();
  gfx::SetColor(gfx::kLightCyan);
  field::NextSlot = 1;
}

void RunCycle() {
  // 1.-3.
  Point at{};
  pointer::MouseGetPosition(at.x, at.y);
  if (at.x != remembered.x || at.y != remembered.y) PointerReadout(at);
  remembered = at;
  // 4. The placement preview and the next readout rely on it.
  gfx::SetColor(gfx::kLightCyan);
  // 5.-7. A command acts only once every button is up.
  ButtonStatus = kLeftButton;
  uint16_t presses = 0;
  Point press{};
  pointer::PointerPressInfo(ButtonStatus, presses, press.x, press.y);
  if (ButtonStatus != 0) pointer::PointerWaitRelease();
  ClickPosition = press;
  // 8. Deletion goes by where the pointer is now, after the release.
  pointer::MouseGetPosition(at.x, at.y);
  const field::NearCharge near = field::FindChargeNear(at.x, at.y);
  // 9. In this order; only the charge limit can follow another command.
  if (near.found && ButtonStatus == kRightAlone) DeletionFlow(near.slot);
  if (ButtonStatus == kLeftAlone && static_cast<uint16_t>(press.y) > kFieldTopRow) {
    PlacementFlow(press);
  }
  if (ToolbarHit(ToolbarCommand::kDemo)) {
    field::LoadDemoCharges();
    BuildFlow();  // drawn over the old picture until the dialog's OK
    return;
  }
  if (ToolbarHit(ToolbarCommand::kTask)) TaskFlow();
  if (ToolbarHit(ToolbarCommand::kClear)) ClearFlow();
  if (ToolbarHit(ToolbarCommand::kExit)) Shutdown();
  if (field::NextSlot == kChargeLimitSlot) Shutdown();
  if (ToolbarHit(ToolbarCommand::kBuild)) BuildFlow();
}

}  // namespace

void RunMainLoop() {
  SetUp();
  for (;;) RunCycle();
}

void ResetMainLoop() {
  remembered = {0, 0};
  ButtonStatus = 0;
  ClickPosition = {0, 0};
}

}  // namespace app
