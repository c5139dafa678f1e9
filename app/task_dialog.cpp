#include "app/task_dialog.h"

#include "app/dialog_support.h"
#include "app/workbench.h"
#include "gfx/graphics.h"

namespace app {

int16_t PageCounter = 0;
int16_t ShownPage = 0;

namespace {

// Paints the whole box, so nothing of the other page survives.
void DrawPage(int16_t page, bool& done) {
  // 1.
  FillBar(kTaskBox, gfx::kLightGrey);
  // 2.
  gfx::SetColor(gfx::kBlack);
  Outline(kTaskBox);
  Outline(kTaskOkBox);
  Outline(kScrollBar);
  Outline(kUpCell);
  Outline(kDownCell);
  // 3.
  gfx::SetTextStyle(gfx::kDefaultFont, gfx::kHorizontal, 1);
  gfx::OutTextXY(kTaskOkLabelAt.x, kTaskOkLabelAt.y, "OK");
  gfx::OutTextXY(kUpArrowAt.x, kUpArrowAt.y, kUpArrow);
  gfx::OutTextXY(kDownArrowAt.x, kDownArrowAt.y, kDownArrow);
  // 4. The number the workbench paint got for "bdld".
  gfx::SetTextStyle(CaptionFont, gfx::kHorizontal, 1);
  gfx::SetColor(gfx::kDarkGrey);
  gfx::OutTextXY(kTitleAt.x, kTitleAt.y, kTaskTitle.view());
  // 5.
  gfx::SetColor(gfx::kBlack);
  const auto& lines = kPages[page - 1];
  for (int i = 0; i < kPageLines; ++i) gfx::OutTextXY(kLineAt[i].x, kLineAt[i].y, lines[i]);
  // 6.
  ShownPage = page;
  PageCounter = page;
  done = false;
}

}  // namespace

void TaskDialog() {
  bool done = false;
  DrawPage(1, done);
  while (!done) {
    const auto [status, at] = PollClick();
    if (status == kLeftAlone) {
      if (StrictlyInside(kTaskOkHit, at.x, at.y)) done = true;
      if (StrictlyInside(kUpHit, at.x, at.y)) --PageCounter;
      if (StrictlyInside(kDownHit, at.x, at.y)) ++PageCounter;
    }
    // Beyond the two pages nothing is drawn and the counter keeps its value.
    if (PageCounter != ShownPage && (PageCounter == 1 || PageCounter == 2)) {
      DrawPage(PageCounter, done);
    }
  }
}

}  // namespace app
