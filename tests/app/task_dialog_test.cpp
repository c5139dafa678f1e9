// The task dialog: its two pages as drawn, the paging rule with its
// unbounded counter, and the narrow areas of the arrows and OK.
#include "app/task_dialog.h"

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "field/charge_table.h"
#include "field/field_state.h"
#include "tests/app/flows.h"
#include "tests/app/session.h"

namespace {

using namespace apptest;

const Action kOpen = Click(kTaskX, kToolbarY);
const Action kUp = Click(535, 137), kDown = Click(535, 252), kTaskOk = Click(500, 280);

// A page from the layout table, drawn on a black screen.
gfx::Framebuffer ReferencePage(int page) {
  return RenderScratch([&] {
    const int font = gfx::InstallUserFont("bdld");
    gfx::SetFillStyle(1, 7);
    gfx::Bar(100, 100, 550, 300);
    gfx::SetColor(0);
    gfx::Rectangle(100, 100, 550, 300);
    gfx::Rectangle(470, 270, 530, 290);
    gfx::Rectangle(530, 130, 545, 260);
    gfx::Rectangle(530, 130, 545, 145);
    gfx::Rectangle(530, 245, 545, 260);
    gfx::OutTextXY(493, 276, "OK");
    gfx::OutTextXY(535, 135, "\x1E");
    gfx::OutTextXY(535, 250, "\x1F");
    gfx::SetTextStyle(font, 0, 1);
    gfx::SetColor(8);
    gfx::OutTextXY(230, 110, ToCp866("Текст задания"));
    gfx::SetColor(0);
    if (page == 1) {
      gfx::OutTextXY(120, 130, ToCp866("смоделировать эквипотенциальную"));
      gfx::OutTextXY(120, 150, ToCp866("поверхность, создаваемую зарядами,"));
      gfx::OutTextXY(120, 170, ToCp866("в количестве  более  трех.  Заряды"));
      gfx::OutTextXY(120, 190, ToCp866("могут   представлять   регулярную"));
      gfx::OutTextXY(120, 210, ToCp866("структуру вида:"));
      gfx::OutTextXY(270, 230, "**********");
      gfx::OutTextXY(270, 242, "**********");
    } else {
      gfx::OutTextXY(120, 130, ToCp866("ввод   зарядов   осуществлять   с "));
      gfx::OutTextXY(120, 150, ToCp866("помощью курсора мыши."));
    }
  });
}

// Which page a snapshot shows in the box; 0 for neither.
int PageShown(const gfx::Framebuffer& s) {
  static const gfx::Framebuffer pages[2] = {ReferencePage(1), ReferencePage(2)};
  for (int p = 1; p <= 2; ++p) {
    if (!FirstDifference(s, pages[p - 1], 100, 100, 550, 300)) return p;
  }
  return 0;
}

TEST(TaskDialog, PagesAreDistinctAndCarryText) {
  const gfx::Framebuffer one = ReferencePage(1), two = ReferencePage(2);
  ASSERT_TRUE(FirstDifference(one, two, 100, 100, 550, 300)) << "the pages look alike";
  // The runs of spaces are part of the texts and of their widths.
  EXPECT_EQ(app::kPage1Line3.view().size(), 34u);
  EXPECT_EQ(app::kPage1Line4.view().size(), 33u);
  EXPECT_EQ(app::kPage2Line1.view().size(), 34u);
  EXPECT_EQ(app::kPage2Line1.view(), ToCp866("ввод   зарядов   осуществлять   с "));
}

struct PagingCase {
  const char* name;
  std::vector<Action> clicks;  // after opening; each shows the page before it acts
  std::vector<int> pages;      // seen at each click, and after the last
};

class Paging : public testing::TestWithParam<PagingCase> {};

TEST_P(Paging, PagesShown) {
  const PagingCase& c = GetParam();
  std::vector<Action> script{kOpen};
  for (const Action& a : c.clicks) script.push_back(Snap(a));
  script.push_back(Snap(kTaskOk));
  const Session s = RunSession(script);
  std::vector<int> seen;
  for (const auto& snap : s.snapshots) seen.push_back(PageShown(*snap));
  EXPECT_EQ(seen, c.pages);
  EXPECT_EQ(field::State().NextSlot, 1) << "a click leaked to the workbench";
}

const PagingCase kPagingCases[] = {
    {"OpensOnPageOne", {}, {1}},
    {"DownAndUp", {kDown, kUp}, {1, 2, 1}},
    {"UpOnPageOneNeedsTwoDowns", {kUp, kDown, kDown}, {1, 1, 1, 2}},
    {"DownOnPageTwoNeedsTwoUps", {kDown, kDown, kUp, kUp}, {1, 2, 2, 2, 1}},
    {"ThreeUpsNeedFourDowns",
     {kUp, kUp, kUp, kDown, kDown, kDown, kDown},
     {1, 1, 1, 1, 1, 1, 1, 2}},
    {"ArrowRightColumnsInert", {Click(540, 252), Click(544, 252), kDown}, {1, 1, 1, 2}},
    {"UpArrowRightColumnsInert", {kDown, Click(540, 137), Click(544, 137), kUp}, {1, 2, 2, 2, 1}},
    {"ArrowOutlinesInert",
     {Click(530, 252), Click(535, 245), Click(535, 260), Click(535, 200), kDown},
     {1, 1, 1, 1, 1, 2}},
    {"ArrowCellEdgesReact", {Click(531, 246), Click(539, 259)}, {1, 2, 2}},
    {"UpArrowOutlinesInert",
     {kDown, Click(530, 137), Click(535, 130), Click(535, 145), kUp},
     {1, 2, 2, 2, 2, 1}},
    {"UpArrowCellEdgesReact", {kDown, Click(531, 131), kDown, Click(539, 144)}, {1, 2, 1, 2, 1}},
    {"ActsWherePressedNotWhereReleased", {ClickReleasedAt(535, 252, 300, 200, kLeft)}, {1, 2}},
    {"RightButtonInert", {Click(535, 252, kRight), kDown}, {1, 1, 2}},
    // The left button's last press stays on the arrow, where a right click must not act.
    {"RightButtonAfterAnArrowInert", {kDown, Click(300, 200, kRight), kUp}, {1, 2, 2, 1}},
    {"OkOutlineInert",
     {Click(470, 280), Click(500, 270), Click(500, 290), Click(530, 280)},
     {1, 1, 1, 1, 1}},
    {"ToolbarInert", {Click(kClearX, kToolbarY), Click(kExitX, kToolbarY)}, {1, 1, 1}},
};

INSTANTIATE_TEST_SUITE_P(Rule, Paging, testing::ValuesIn(kPagingCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(TaskDialog, OkClosesFromAnyCounter) {
  for (const std::vector<Action>& before : {std::vector<Action>{}, {kDown}, {kUp, kUp}}) {
    // Each corner of the interior.
    for (const app::Point at : {app::Point{471, 289}, {529, 271}, {471, 271}, {529, 289}}) {
      std::vector<Action> script{kOpen};
      script.insert(script.end(), before.begin(), before.end());
      script.push_back(Click(at.x, at.y));
      const Session s = RunSession(script, End::kAtNextCall);
      EXPECT_EQ(s.functions().back(), 3)
          << "still open after " << before.size() << " arrows, at " << at.x << "," << at.y;
    }
  }
}

// Idle polls and arrow clicks that reach no new page draw nothing: the
// graphics state, with its count of drawing operations, stands still.
TEST(TaskDialog, DrawsOnlyWhenThePageChanges) {
  const Session s = RunSession(
      {kOpen, Snap(MoveTo(300, 200)), Snap(kUp), Snap(kDown), Snap(kDown), Snap(kTaskOk)});
  ASSERT_EQ(s.states.size(), 5u);
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_TRUE(s.states[i - 1]->graphics == s.states[i]->graphics) << "drew before poll " << i;
  EXPECT_FALSE(s.states[3]->graphics == s.states[4]->graphics) << "page 2 drew nothing";
}

TEST(TaskDialog, DrawsWithThePointerShownInTheMainWindow) {
  RunSession({kOpen, kDown, kTaskOk});
  EXPECT_EQ(app::State().ShownPage, 2);
  EXPECT_EQ(app::State().PageCounter, 2);
  // Leaves the stroked font, black and solid light grey current for the repaint.
  const Session open = RunSession({kOpen});
  EXPECT_EQ(open.driver.visibility, 0);
  EXPECT_EQ(open.driver.max_x, 614);
  EXPECT_EQ(gfx::State().colour, gfx::kBlack);
  EXPECT_EQ(gfx::State().fill_colour, gfx::kLightGrey);
  EXPECT_NE(gfx::State().text.font, gfx::kDefaultFont);
}

}  // namespace
