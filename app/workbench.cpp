#include "app/workbench.h"

#include "app/charge_glyph.h"
#include "app/dialog_support.h"
#include "field/charge_table.h"
#include "gfx/graphics.h"
#include "os/console.h"
#include "os/process.h"

namespace app {

int CaptionFont = 0;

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
  // 1. The field.
  FillBar(kField, gfx::kLightGrey);
  // 2. Vertical grid lines, down past the field; the status strip cuts them.
  gfx::SetColor(gfx::kDarkGrey);
  for (int i = 0; i < kGridColumns; ++i) {
    const int x = kField.x1 + kGridSpacing * i;
    gfx::Line(x, kField.y1, x, 480);
  }
  // 3. Horizontal lines from y 80: the field's top edge gets none.
  for (int j = 2; j <= 12; ++j) gfx::Line(kField.x1, kGridSpacing * j, kField.x2, kGridSpacing * j);
  // 4.
  PaintButtonBar(ToolbarCommand::kClear);
  // 5. The captions' colour, set this early.
  gfx::SetColor(gfx::kBlack);
  // 6. Also wipes the pointer readout and the grid below y 399.
  FillBar(kStatusStrip, gfx::kBlack);
  // 7.-10.
  PaintButtonBar(ToolbarCommand::kBuild);
  PaintButtonBar(ToolbarCommand::kTask);
  PaintButtonBar(ToolbarCommand::kExit);
  PaintButtonBar(ToolbarCommand::kDemo);
  // 11. Registered afresh at every repaint.
  CaptionFont = gfx::InstallUserFont("bdld");
  gfx::SetTextStyle(CaptionFont, gfx::kHorizontal, 1);
  PaintCaption(ToolbarCommand::kDemo);
  PaintCaption(ToolbarCommand::kExit);
  PaintCaption(ToolbarCommand::kClear);
  PaintCaption(ToolbarCommand::kBuild);
  PaintCaption(ToolbarCommand::kTask);
  // 12. The 8x8 font stays current for the readout and the dialogs.
  gfx::SetTextStyle(gfx::kDefaultFont, gfx::kHorizontal, 1);
  gfx::SetColor(gfx::kLightGrey);
  gfx::OutTextXY(kCreditsAt.x, kCreditsAt.y, kCreditsLine.view());
  // 13.
  if (charges == Charges::kNone) return;
  const int16_t last = charges == Charges::kWithPending ? field::NextSlot : field::NextSlot - 1;
  for (int16_t i = 1; i <= last; ++i) {
    DrawChargeGlyph(field::ChargeTable.value[i], field::ChargeTable.x[i], field::ChargeTable.y[i]);
  }
}

void StartUp(const std::string& resource_dir) {
  field::ResetChargeTable();
  os::ClearTextScreen();
  gfx::InitGraph(gfx::kVgaDriver, gfx::kVgaHiMode, resource_dir);
  RedrawWorkbench(Charges::kNone);
}

void Shutdown() {
  gfx::CloseGraph();
  os::ExitProcess(os::ExitCode::kOk);
}

}  // namespace app
