#include "app/workbench.h"

#include "app/app_state.h"
#include "app/charge_glyph.h"
#include "app/dialog_support.h"
#include "field/charge_table.h"
#include "field/field_state.h"
#include "gfx/graphics.h"
#include "os/console.h"
#include "os/process.h"

namespace app {

namespace {

constexpr int kGridColumns = 16;  // x = 20, 60, ..., 620
constexpr int kGridSpacing = 40;

void PaintButtonBar(ToolbarCommand command) {
  const ToolbarButton& b = Button(command);
  FillBar(b.bar, b.fill);
}

void PaintCaption(ToolbarCommand command) {
  const ToolbarButton& b = Button(command);
  gfx::OutTextXY(b.caption_at.x, b.caption_at.y, b.caption);
}

}  // namespace

void RedrawWorkbench(Charges charges) {
  FillBar(kField, gfx::kLightGrey);
  // Vertical grid lines run down past the field; the status strip cuts them.
  gfx::SetColor(gfx::kDarkGrey);
  for (int i = 0; i < kGridColumns; ++i) {
    const int x = kField.x1 + kGridSpacing * i;
    gfx::Line(x, kField.y1, x, gfx::kScreenHeight);
  }
  // Horizontal lines from y 80: the field's top edge gets none.
  for (int j = 2; j <= 12; ++j) gfx::Line(kField.x1, kGridSpacing * j, kField.x2, kGridSpacing * j);
  PaintButtonBar(ToolbarCommand::kClear);
  // The captions' colour, set this early.
  gfx::SetColor(gfx::kBlack);
  // Also wipes the pointer readout and the grid below y 399.
  FillBar(kStatusStrip, gfx::kBlack);
  PaintButtonBar(ToolbarCommand::kBuild);
  PaintButtonBar(ToolbarCommand::kTask);
  PaintButtonBar(ToolbarCommand::kExit);
  PaintButtonBar(ToolbarCommand::kDemo);
  // Registered afresh at every repaint.
  State().CaptionFont = gfx::InstallUserFont(kCaptionFontName);
  gfx::SetTextStyle(State().CaptionFont, gfx::kHorizontal, 1);
  PaintCaption(ToolbarCommand::kDemo);
  PaintCaption(ToolbarCommand::kExit);
  PaintCaption(ToolbarCommand::kClear);
  PaintCaption(ToolbarCommand::kBuild);
  PaintCaption(ToolbarCommand::kTask);
  // The 8x8 font stays current for the readout and the dialogs.
  gfx::SetTextStyle(gfx::kDefaultFont, gfx::kHorizontal, 1);
  gfx::SetColor(gfx::kLightGrey);
  gfx::OutTextXY(kCreditsAt.x, kCreditsAt.y, kCreditsLine.view());
  if (charges == Charges::kNone) return;
  const field::FieldState& m = field::State();
  const int last = charges == Charges::kWithPending ? m.NextSlot : m.NextSlot - 1;
  for (int i = 1; i <= last; ++i) {
    DrawChargeGlyph(m.ChargeTable.value[i], m.ChargeTable.x[i], m.ChargeTable.y[i]);
  }
}

void StartUp(const std::string& resource_dir) {
  field::ResetChargeTable();
  os::ClearTextScreen();
  gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, resource_dir);
  RedrawWorkbench(Charges::kNone);
}

void Shutdown(os::Ending reason) {
  gfx::CloseGraph();
  os::ExitProcess(reason);
}

}  // namespace app
