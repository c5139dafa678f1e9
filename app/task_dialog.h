#pragma once
// The two-page assignment text in a box over the field, paged with the two
// arrow cells and closed with OK.

#include <array>
#include <cstdint>
#include <string_view>

#include "app/cp866_text.h"
#include "app/layout.h"

namespace app {

inline constexpr auto kTaskTitle = Cp866(u8"Текст задания");
// The runs of spaces are the text's own.
inline constexpr auto kPage1Line1 = Cp866(u8"смоделировать эквипотенциальную");
inline constexpr auto kPage1Line2 = Cp866(u8"поверхность, создаваемую зарядами,");
inline constexpr auto kPage1Line3 = Cp866(u8"в количестве  более  трех.  Заряды");
inline constexpr auto kPage1Line4 = Cp866(u8"могут   представлять   регулярную");
inline constexpr auto kPage1Line5 = Cp866(u8"структуру вида:");
inline constexpr auto kPage2Line1 = Cp866(u8"ввод   зарядов   осуществлять   с ");
inline constexpr auto kPage2Line2 = Cp866(u8"помощью курсора мыши.");
inline constexpr std::string_view kStars = "**********";

inline constexpr int kPageLines = 7;
inline constexpr std::array<Point, kPageLines> kLineAt{
    {{120, 130}, {120, 150}, {120, 170}, {120, 190}, {120, 210}, {270, 230}, {270, 242}}};
// Page 2 draws the empty text at the places page 1 fills.
inline constexpr std::array<std::array<std::string_view, kPageLines>, 2> kPages{{
    {kPage1Line1.view(), kPage1Line2.view(), kPage1Line3.view(), kPage1Line4.view(),
     kPage1Line5.view(), kStars, kStars},
    {kPage2Line1.view(), kPage2Line2.view(), "", "", "", "", ""},
}};

inline constexpr Box kTaskBox{100, 100, 550, 300};
inline constexpr Box kTaskOkBox{470, 270, 530, 290};
inline constexpr Point kTaskOkLabelAt{493, 276};
inline constexpr Box kScrollBar{530, 130, 545, 260};
inline constexpr Box kUpCell{530, 130, 545, 145};
inline constexpr Box kDownCell{530, 245, 545, 260};
inline constexpr Point kUpArrowAt{535, 135};
inline constexpr Point kDownArrowAt{535, 250};
inline constexpr std::string_view kUpArrow = "\x1E";
inline constexpr std::string_view kDownArrow = "\x1F";
inline constexpr Point kTitleAt{230, 110};
inline constexpr Box kTaskOkHit{470, 270, 530, 290};
// Narrower than the cells: their right interior columns x 540..544 are inert.
inline constexpr Box kUpHit{530, 130, 540, 145};
inline constexpr Box kDownHit{530, 245, 540, 260};

// Modal until OK; makes no pointer call but its polls. The caller repaints.
void TaskDialog();

}  // namespace app
