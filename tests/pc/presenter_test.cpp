// What a host draws again: the screen's changed pixels as one rectangle, the
// arrow where it was and where it is, everything when nothing valid is shown.
#include "pc/presenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pc/pointer_arrow.h"

namespace {

using pc::PointerView;
using pc::ScreenRect;

// One step from a shown state to the next. The loop shows a blank screen with the pointer `was`,
// runs `change` on it and asks for the changes towards `now`. `rects` is compared in order: the
// screen's box first, then the arrow's old place, then its new one. `pointer_changed` stands
// apart, as a pointer can change with nothing to draw.
struct ChangeCase {
  const char* name;
  std::function<void(gfx::Framebuffer&)> change;
  PointerView was, now;
  std::vector<ScreenRect> rects;
  bool pointer_changed;
};

const ScreenRect kArrowAt10_20 = pc::ArrowBox(10, 20);
const ScreenRect kArrowAt30_40 = pc::ArrowBox(30, 40);

// Rectangles leave out their right and bottom edges: one pixel at (5, 7) is {5, 7, 6, 8}.
TEST(Presenter, DrawsAgainWhatChangedAndNothingElse) {
  // After the position comes whether the arrow shows. The last flag, set in the case of the
  // lesson, makes an unmoved arrow a pointer change with no rectangle.
  const PointerView shown{10, 20, true, false};
  const PointerView hidden{10, 20, false, false};
  const std::vector<ChangeCase> cases = {
      {"nothing", [](gfx::Framebuffer&) {}, shown, shown, {}, false},
      {"one pixel",
       [](gfx::Framebuffer& s) { s.At(5, 7) = 3; },
       shown,
       shown,
       {{5, 7, 6, 8}},
       false},
      {"the corners: the whole screen",
       [](gfx::Framebuffer& s) {
         s.At(0, 0) = 1;
         s.At(639, 479) = 1;
       },
       shown,
       shown,
       {{0, 0, 640, 480}},
       false},
      {"a pixel at each place of eight, one a row",
       [](gfx::Framebuffer& s) {
         // Pixels run from (624, 100) to (631, 107), one at each x modulo 8. Missing the first
         // would start the box at 625, 101; missing the last would end it at 631, 107.
         for (int k = 0; k < 8; ++k) s.At(624 + k, 100 + k) = 4;
       },
       shown,
       shown,
       {{624, 100, 632, 108}},
       false},
      {"changes apart: their bounding box",
       [](gfx::Framebuffer& s) {
         // Each edge comes from a different place: left 20 and bottom 300 + 1 from the second
         // pixel, top 50 from the first, right 400 + 1 from the third.
         s.At(100, 50) = 2;
         s.At(20, 300) = 2;
         s.At(400, 120) = 2;
       },
       hidden,
       hidden,
       {{20, 50, 401, 301}},
       false},
      {"a pixel set to what it was",
       [](gfx::Framebuffer& s) { s.At(9, 9) = 0; },
       shown,
       shown,
       {},
       false},
      {"the arrow moves: where it was and is",
       [](gfx::Framebuffer&) {},
       shown,
       {30, 40, true, false},
       {kArrowAt10_20, kArrowAt30_40},
       true},
      {"the arrow moves down alone",
       [](gfx::Framebuffer&) {},
       shown,
       {10, 40, true, false},
       {kArrowAt10_20, pc::ArrowBox(10, 40)},
       true},
      {"the arrow moves across alone",
       [](gfx::Framebuffer&) {},
       shown,
       {30, 20, true, false},
       {kArrowAt10_20, pc::ArrowBox(30, 20)},
       true},
      {"the arrow shows", [](gfx::Framebuffer&) {}, hidden, shown, {kArrowAt10_20}, true},
      {"the arrow goes", [](gfx::Framebuffer&) {}, shown, hidden, {kArrowAt10_20}, true},
      {"a hidden arrow moves: nothing to draw",
       [](gfx::Framebuffer&) {},
       hidden,
       {30, 40, false, false},
       {},
       true},
      {"a lesson takes the arrow over where it is",
       [](gfx::Framebuffer&) {},
       shown,
       {10, 20, true, true},
       {},
       true},
      {"the screen and the arrow",
       [](gfx::Framebuffer& s) { s.At(300, 200) = 15; },
       shown,
       {30, 40, true, false},
       {{300, 200, 301, 201}, kArrowAt10_20, kArrowAt30_40},
       true},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::Framebuffer screen;
    pc::Presenter presenter;
    // Without this call nothing valid is shown, and the answer would be the whole screen.
    presenter.Shown(screen, c.was);
    // The edit goes into the framebuffer Shown was given, so the difference has to come from what
    // the presenter remembered.
    c.change(screen);
    const pc::ShowChange change = presenter.Changes(screen, c.now);
    EXPECT_FALSE(change.whole);
    EXPECT_EQ(change.Rects(), c.rects);
    EXPECT_EQ(change.pointer, c.pointer_changed);
    // A hidden arrow that moves has no rectangles, yet the change is not empty.
    EXPECT_EQ(change.empty(), c.rects.empty() && !c.pointer_changed);
    presenter.Shown(screen, c.now);
    EXPECT_TRUE(presenter.Changes(screen, c.now).empty()) << "shown, nothing is left to do";
  }
}

TEST(Presenter, WithNothingValidShownEverythingGoesAgain) {
  gfx::Framebuffer screen;
  const PointerView pointer{1, 2, true, false};
  pc::Presenter presenter;
  // Round 0 starts with a new presenter, round 1 with an invalidated one; both must answer alike.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const pc::ShowChange change = presenter.Changes(screen, pointer);
    EXPECT_TRUE(change.whole);
    EXPECT_TRUE(change.pointer);
    // The arrow adds no rectangle of its own, as the whole screen covers it.
    EXPECT_EQ(change.Rects(), (std::vector<ScreenRect>{{0, 0, 640, 480}}));
    presenter.Shown(screen, pointer);
    EXPECT_TRUE(presenter.Changes(screen, pointer).empty());
    presenter.Invalidate();  // an exposure, a new fit
  }
}

// A part of the arrow outside its box would stay on the screen when the arrow moves away, so the
// box starts at the pointer's position, is as high as the arrow has rows, and is at least as wide
// as its longest row.
TEST(Presenter, TheArrowsBoxHoldsTheArrow) {
  const ScreenRect box = pc::ArrowBox(100, 200);
  EXPECT_EQ(box.x0, 100);
  EXPECT_EQ(box.y0, 200);
  EXPECT_EQ(box.y1 - box.y0, static_cast<int>(pc::kArrow.size()));
  for (const std::string_view row : pc::kArrow) {
    EXPECT_LE(static_cast<int>(row.size()), box.x1 - box.x0);
  }
}

}  // namespace
