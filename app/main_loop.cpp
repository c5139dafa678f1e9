#include "app/main_loop.h"

#include "app/app_state.h"
#include "app/decimal_text.h"
#include "app/dialog_support.h"
#include "app/keypad_dialog.h"
#include "app/screen_canvas.h"
#include "app/task_dialog.h"
#include "app/workbench.h"
#include "field/charge_table.h"
#include "field/construction.h"
#include "gfx/graphics.h"
#include "pointer/mouse_services.h"
#include "pointer/pointer_services.h"

namespace app {

namespace {

constexpr uint8_t kLeftButton = 0;
constexpr int16_t kDefaultTargetPotential = 100;

void SetMainPointerWindow() {
  const Box& w = kMainPointerWindow;
  pointer::MouseSetWindow(w.x1, w.y1, w.x2, w.y2);
}

bool ToolbarHit(ToolbarCommand command) {
  return State().ButtonStatus == kLeftAlone &&
         StrictlyInside(Button(command).hit, State().ClickPosition.x, State().ClickPosition.y);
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
  field::PlaceCharge(State().ClickPosition.x, State().ClickPosition.y);
  pointer::PointerHide();
  State().EntryValue = field::kDefaultChargeValue;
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
  ScreenCanvas canvas;
  field::PaintStoredPoints(canvas);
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
  // Every build starts from it, whatever the last one took.
  field::State().TargetPotential = kDefaultTargetPotential;
  KeypadDialog(kPotentialVariant);
  // Two hides: both shows below are needed to bring the pointer back.
  pointer::MouseHideCursor();
  pointer::PointerHide();
  RedrawWorkbench(Charges::kPlaced);
  ScreenCanvas canvas;
  field::RepaintPreviousLines(canvas);
  field::BuildEquipotentials(canvas);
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
  field::State().NextSlot = 1;
}

// The readout shows where the pointer is, redrawn only when it has moved.
void RefreshReadout(AppState& s) {
  Point at{};
  pointer::MouseGetPosition(at.x, at.y);
  if (at.x != s.RememberedPosition.x || at.y != s.RememberedPosition.y) PointerReadout(at);
  s.RememberedPosition = at;
}

// The cycle's poll of the left button. A command acts only once every button
// is up, where the left button went down.
void PollButtons(AppState& s) {
  s.ButtonStatus = kLeftButton;
  uint16_t presses = 0;
  Point press{};
  pointer::PointerPressInfo(s.ButtonStatus, presses, press.x, press.y);
  if (s.ButtonStatus != 0) pointer::PointerWaitRelease();
  s.ClickPosition = press;
}

void RunCycle() {
  AppState& s = State();
  RefreshReadout(s);
  // The placement preview and the next readout rely on it.
  gfx::SetColor(gfx::kLightCyan);
  PollButtons(s);
  // Deletion goes by where the pointer is now, after the release.
  Point at{};
  pointer::MouseGetPosition(at.x, at.y);
  const field::NearCharge near = field::FindChargeNear(at.x, at.y);
  // In this order; only the charge limit can follow another command.
  if (near.found && s.ButtonStatus == kRightAlone) DeletionFlow(near.slot);
  if (s.ButtonStatus == kLeftAlone && static_cast<uint16_t>(s.ClickPosition.y) > kFieldTopRow) {
    PlacementFlow(s.ClickPosition);
  }
  if (ToolbarHit(ToolbarCommand::kDemo)) {
    field::LoadDemoCharges();
    BuildFlow();  // drawn over the old picture until the dialog's OK
    return;
  }
  if (ToolbarHit(ToolbarCommand::kTask)) TaskFlow();
  if (ToolbarHit(ToolbarCommand::kClear)) ClearFlow();
  if (ToolbarHit(ToolbarCommand::kExit)) Shutdown(os::Ending::kExitButton);
  if (field::State().NextSlot == field::kSlotCount) Shutdown(os::Ending::kChargeLimit);
  if (ToolbarHit(ToolbarCommand::kBuild)) BuildFlow();
}

}  // namespace

void RunMainLoop() {
  SetUp();
  for (;;) RunCycle();
}

}  // namespace app
