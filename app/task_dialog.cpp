#include "app/task_dialog.h"

#include "app/app_state.h"
#include "app/dialog_support.h"
#include "app/workbench.h"
#include "gfx/graphics.h"

namespace app {

namespace {

// Paints the whole box, so nothing of the other page survives.
void DrawPage(int16_t page, bool& done) {
  FillBar(kTaskBox, gfx::kLightGrey);
  gfx::SetColor(gfx::kBlack);
  Outline(kTaskBox);
  Outline(kTaskOkBox);
  Outline(kScrollBar);
  Outline(kUpCell);
  Outline(kDownCell);
  // OK and the arrows in the 8x8 font, the texts in the caption font.
  gfx::SetTextStyle(gfx::kDefaultFont, gfx::kHorizontal, 1);
  gfx::OutTextXY(kTaskOkLabelAt.x, kTaskOkLabelAt.y, "OK");
  gfx::OutTextXY(kUpArrowAt.x, kUpArrowAt.y, kUpArrow);
  gfx::OutTextXY(kDownArrowAt.x, kDownArrowAt.y, kDownArrow);
  // The number the workbench paint got when it registered the font.
  gfx::SetTextStyle(State().CaptionFont, gfx::kHorizontal, 1);
  gfx::SetColor(gfx::kDarkGrey);
  gfx::OutTextXY(kTitleAt.x, kTitleAt.y, kTaskTitle.view());
  gfx::SetColor(gfx::kBlack);
  const auto& lines = kPages[static_cast<std::size_t>(page - 1)];
  for (std::size_t i = 0; i < lines.size(); ++i)
    gfx::OutTextXY(kLineAt[i].x, kLineAt[i].y, lines[i]);
  State().ShownPage = page;
  State().PageCounter = page;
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
      if (StrictlyInside(kUpHit, at.x, at.y)) --State().PageCounter;
      if (StrictlyInside(kDownHit, at.x, at.y)) ++State().PageCounter;
    }
    // Beyond the two pages nothing is drawn and the counter keeps its value.
    const int16_t asked = State().PageCounter;
    if (asked != State().ShownPage && (asked == 1 || asked == 2)) {
      DrawPage(asked, done);
    }
  }
}

}  // namespace app
