// The stroked caption font "bdld": the program's texts fit their boxes at
// size 1, every letter is there, and the reader survives any file.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gfx/stroke_font.h"
#include "os/cp866.h"
#include "tests/support/stroke_text.h"
#include "tests/support/test_files.h"

namespace {

// Loaded once and shared. When loading fails, each call records a failure and hands out an empty
// font, so the tests fail by their checks and not on a null value.
const gfx::StrokeFont& BuiltStrokeFont() {
  static const auto font = gfx::LoadStrokeFont(std::string(EQUIPOT_RESOURCE_BUILD_DIR) + "/bdld" +
                                               gfx::kStrokeFontExtension);
  if (!font) ADD_FAILURE() << "bdld.font is missing or unreadable";
  static const gfx::StrokeFont empty;
  return font ? *font : empty;
}

// The literals are UTF-8, while glyphs are indexed by code page 866 bytes, so texts pass through
// here first. A text that cannot be converted records a failure and becomes empty.
std::string Cp866(const char* utf8) {
  const auto s = os::Utf8ToCp866(utf8);
  if (!s) ADD_FAILURE() << "not in code page 866: " << utf8;
  return s.value_or("");
}

using test_files::Bytes;

// The pixels a text's strokes cover: the end points of its segments bound
// every pixel of the lines between them.
struct Extent {
  // The bounds start inside out, so the first point replaces all four. If no segment arrives, left
  // stays above right, which is what Empty tests.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool Empty() const { return left > right; }
};

// Bounds are in the coordinates of the pen position (x, y), with y growing downwards. Blanks move
// the pen but add no ink, so a text of spaces gives an empty extent.
Extent InkOf(int x, int y, const std::string& text) {
  Extent e;
  ForEachStrokeSegment(BuiltStrokeFont(), x, y, text, [&](int x1, int y1, int x2, int y2) {
    e.left = std::min({e.left, x1, x2}), e.right = std::max({e.right, x1, x2});
    e.top = std::min({e.top, y1, y2}), e.bottom = std::max({e.bottom, y1, y2});
  });
  return e;
}

TEST(StrokeFont, ToolbarCaptionsLieStrictlyInsideTheirBars) {
  struct Caption {
    const char* text;
    int x;
    int bar_left, bar_right;  // bars are y 1..30; the last one ends off screen
  };
  const Caption captions[] = {
      {"выход", 5, 1, 72},        {"очистить", 90, 88, 209},       {"построить", 227, 225, 356},
      {"задание", 374, 372, 463}, {"демонстрация", 481, 479, 639},
  };
  for (const Caption& c : captions) {
    const Extent e = InkOf(c.x, 5, Cp866(c.text));
    // This must come first: an empty extent has its left and top at INT_MAX and its right and
    // bottom at INT_MIN, and would pass all four limits below.
    ASSERT_FALSE(e.Empty()) << c.text;
    // The limits are strict because the bar's edge pixels are not free. For the first caption the
    // ink must lie in x 2..71 and y 2..29.
    EXPECT_GT(e.left, c.bar_left) << c.text;
    EXPECT_LT(e.right, c.bar_right) << c.text;
    EXPECT_GT(e.top, 1) << c.text;
    EXPECT_LT(e.bottom, 30) << c.text;
  }
}

TEST(StrokeFont, TaskPagesFitTheirBoxWithoutLinesTouching) {
  struct Line {
    const char* text;
    int x, y;
  };
  // Both pages, and the title, as the dialog places them.
  const std::vector<std::vector<Line>> pages = {
      {{"Текст задания", 230, 110},
       {"смоделировать эквипотенциальную", 120, 130},
       {"поверхность, создаваемую зарядами,", 120, 150},
       {"в количестве  более  трех.  Заряды", 120, 170},
       {"могут   представлять   регулярную", 120, 190},
       {"структуру вида:", 120, 210},
       {"**********", 270, 230},
       {"**********", 270, 242}},
      {{"Текст задания", 230, 110},
       {"ввод   зарядов   осуществлять   с ", 120, 130},
       {"помощью курсора мыши.", 120, 150}},
  };
  for (const auto& page : pages) {
    // Starts empty for each page, so a page's first line is not measured against the last line of
    // the page before.
    Extent above;
    for (const Line& line : page) {
      const std::string text = Cp866(line.text);
      const Extent e = InkOf(line.x, line.y, text);
      ASSERT_FALSE(e.Empty()) << line.text;
      EXPECT_GT(e.left, 100) << line.text;
      EXPECT_LT(e.right, 530) << line.text << ": into the scroll bar";
      // The width counts the pen's whole advance, including blanks at the end that leave no ink,
      // such as the one closing the second page's first text line.
      EXPECT_LE(line.x + test_support::StrokeTextWidth(BuiltStrokeFont(), text), 530) << line.text;
      EXPECT_GT(e.top, 100) << line.text;
      EXPECT_LT(e.bottom, 270) << line.text << ": down to the OK box";
      // A blank pixel row between a line's descenders and the next one's top.
      if (!above.Empty()) {
        // If the line above ends at row 140, the next may start at 142 at the earliest, leaving
        // 141 blank. The two rows of asterisks, 12 pixels apart, are the tightest pair.
        EXPECT_LT(above.bottom + 1, e.top) << line.text;
      }
      above = e;
    }
  }
}

TEST(StrokeFont, HasEveryLetterAndTheSignsOfTheTexts) {
  const gfx::StrokeFont& font = BuiltStrokeFont();
  const std::string letters =
      Cp866("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  // 33 capitals and 33 small letters, one byte each. A failed conversion gives size 0 and stops
  // the test here, before the loop could pass over nothing.
  ASSERT_EQ(letters.size(), 66u);
  for (const std::string& set : {letters, std::string("0123456789,.:*-")}) {
    for (const char ch : set) {
      // Letters lie above 7Fh, where a signed char is negative and would index outside the glyphs.
      const auto c = static_cast<unsigned char>(ch);
      EXPECT_GT(font.glyphs[c].advance, 0) << int(c);
      EXPECT_FALSE(font.glyphs[c].strokes.empty()) << int(c);
    }
  }
  // The space must move the pen and draw nothing; an absent glyph would not move it.
  EXPECT_GT(font.glyphs[' '].advance, 0);
  EXPECT_TRUE(font.glyphs[' '].strokes.empty());
}

// A period above the baseline reads as a middle dot.
TEST(StrokeFont, PeriodColonAndCommaSitOnTheBaseline) {
  // The small о has no descender, so the bottom of its ink serves as the baseline. The signs may
  // miss it by one pixel.
  const int baseline = InkOf(0, 0, Cp866("о")).bottom;
  EXPECT_NEAR(InkOf(0, 0, ".").bottom, baseline, 1);
  EXPECT_NEAR(InkOf(0, 0, ":").bottom, baseline, 1);
  EXPECT_GT(InkOf(0, 0, ",").bottom, baseline);  // its tail hangs below
}

// The source lacks Й, э, Ё and ё; each is made from a letter it has, and
// must not come out as that letter.
TEST(StrokeFont, ComposedLettersDifferFromTheirBases) {
  struct Pair {
    const char* composed;
    const char* base;
  };
  for (const Pair& p : {Pair{"Й", "И"}, Pair{"Ё", "Е"}, Pair{"ё", "е"}}) {
    const Extent with = InkOf(0, 0, Cp866(p.composed)), base = InkOf(0, 0, Cp866(p.base));
    // Smaller y is higher on the screen: the accent must raise the top of the ink while the
    // letter's foot stays where its base has it.
    EXPECT_LT(with.top, base.top) << p.composed << ": a mark above " << p.base;
    EXPECT_EQ(with.bottom, base.bottom) << p.composed;
  }
  // э has the height of the small letters, not Э's.
  const Extent e = InkOf(0, 0, Cp866("э")), cap = InkOf(0, 0, Cp866("Э"));
  const Extent o = InkOf(0, 0, Cp866("о"));
  // Comparing with both о and Э catches an э made by reusing the capital unscaled.
  EXPECT_GT(e.top, cap.top);
  EXPECT_NEAR(e.top, o.top, 1);
  EXPECT_NEAR(e.bottom, o.bottom, 1);
  // Capital accents stay in the cell.
  EXPECT_GE(InkOf(0, 0, Cp866("ЙЁ")).top, 0);
}

TEST(StrokeFont, SegmentsFollowTheStrokesAndThePenAdvances) {
  gfx::StrokeFont font;
  font.height = 10;
  // An advance of 6 and one stroke of three points, which yields two segments, since each point
  // after the first is joined to the one before.
  font.glyphs['L'] = {6, {{{0, 0}, {0, 5}, {3, 5}}}};
  font.glyphs[' '] = {4, {}};
  std::vector<std::array<int, 4>> segments;
  ForEachStrokeSegment(font, 100, 20, "L L", [&](int a, int b, int c, int d) {
    segments.push_back({a, b, c, d});
  });
  // The pen starts at 100, goes to 106 after the first L and to 110 after the space, where the
  // second L is drawn. Its own advance brings the width to 6 + 4 + 6 = 16.
  const std::vector<std::array<int, 4>> expected = {
      {100, 20, 100, 25}, {100, 25, 103, 25}, {110, 20, 110, 25}, {110, 25, 113, 25}};
  EXPECT_EQ(segments, expected);
  EXPECT_EQ(test_support::StrokeTextWidth(font, "L L"), 16);
  EXPECT_EQ(test_support::StrokeTextWidth(font, "x"), 0);  // absent glyphs take no room
}

bool SameFont(const gfx::StrokeFont& a, const gfx::StrokeFont& b) {
  // The glyph counts are compared before the loop, which indexes b by a's size.
  if (a.height != b.height || a.glyphs.size() != b.glyphs.size()) return false;
  for (size_t c = 0; c < a.glyphs.size(); ++c) {
    const auto& g = a.glyphs[c];
    const auto& h = b.glyphs[c];
    if (g.advance != h.advance || g.strokes.size() != h.strokes.size()) return false;
    for (size_t s = 0; s < g.strokes.size(); ++s) {
      // Given both ends of both ranges, std::equal also returns false when the strokes differ in
      // their number of points.
      if (!std::equal(g.strokes[s].begin(), g.strokes[s].end(), h.strokes[s].begin(),
                      h.strokes[s].end(),
                      [](auto p, auto q) { return p.x == q.x && p.y == q.y; })) {
        return false;
      }
    }
  }
  return true;
}

TEST(StrokeFont, SerializedFontReadsBackTheSame) {
  gfx::StrokeFont font;
  font.height = 21;
  // Codes 0 and 255, coordinates -128 and 127 and an advance of 255 are the ends of their one-byte
  // ranges, where a wrong signedness in writer or reader would show.
  font.glyphs[0] = {3, {{{-128, 127}, {127, -128}}}};
  // The first stroke has the same point twice. It has no length but is legal, and must not be
  // dropped or merged on the way.
  font.glyphs[255] = {255, {{{1, 2}, {1, 2}}, {{0, 0}, {5, 5}, {9, 0}}}};
  font.glyphs[' '] = {7, {}};
  // as_const gives both pointers the same type, which the braced list needs in order to be
  // deduced.
  for (const gfx::StrokeFont* f : {&std::as_const(font), &BuiltStrokeFont()}) {
    const auto parsed = gfx::ParseStrokeFont(Bytes(gfx::SerializeStrokeFont(*f)));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(SameFont(*parsed, *f));
  }
}

TEST(StrokeFont, FontsTheFileCannotHoldAreNotWritten) {
  gfx::StrokeFont one_point;
  one_point.height = 5;
  // A stroke needs two points to make a segment, so one point cannot be written.
  one_point.glyphs['a'] = {4, {{{1, 1}}}};
  gfx::StrokeFont long_stroke = one_point;
  // Counts of points and strokes take one byte each, so 256 is the first that does not fit; cut to
  // its low byte it would be written as 0.
  long_stroke.glyphs['a'].strokes = {std::vector<gfx::StrokePoint>(256, {0, 0})};
  gfx::StrokeFont many_strokes = one_point;
  many_strokes.glyphs['a'].strokes.assign(256, {{0, 0}, {1, 1}});
  gfx::StrokeFont no_height = many_strokes;
  // Cut back to one valid stroke, so the zero height is the sole reason for refusal.
  no_height.glyphs['a'].strokes.resize(1);
  no_height.height = 0;
  const gfx::StrokeFont no_glyphs{5};
  for (const gfx::StrokeFont& f : {one_point, long_stroke, many_strokes, no_height, no_glyphs}) {
    // Refusal is an empty string, which callers must check before writing a file.
    EXPECT_EQ(gfx::SerializeStrokeFont(f), "");
  }
}

TEST(StrokeFont, ReaderRefusesMalformedFiles) {
  // Header: magic, version 1, height 9, one glyph; glyph 'a': advance 5, one
  // stroke of two points.
  const std::string good(
      "EQSF\x01\x09\x01\x00"
      "a\x05\x01"
      "\x02\x00\x00\x03\x04",
      16);
  ASSERT_TRUE(gfx::ParseStrokeFont(Bytes(good)));
  // Offsets for the cases below: 0-3 magic, 4 version, 5 height, 6-7 glyph count with the low byte
  // first, 8 code, 9 advance, 10 stroke count, 11 point count, then the points as x, y pairs.
  const auto with = [&](size_t at, char value) {
    std::string s = good;
    s[at] = value;
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The second glyph has no strokes. The explicit length keeps its closing zero byte, which a
  // plain literal would lose.
  const std::string two_glyphs = with(6, 2) + std::string("b\x05\x00", 3);
  // Setting byte 7 to 1 makes the count 0x0101 = 257, more than there are codes. The last two
  // cases keep the 16 bytes with count 2 and add a code that is below or equal to 'a', as codes
  // must strictly rise.
  const Case cases[] = {
      {"empty", ""},
      {"bad magic", with(1, 'X')},
      {"other version", with(4, 2)},
      {"zero height", with(5, 0)},
      {"no glyphs", with(6, 0)},
      {"more glyphs than codes", with(7, 1)},
      {"huge glyph count", with(6, '\xFF') + std::string(1, '\0')},
      {"count beyond the data", with(6, 2)},
      {"stroke of one point", with(11, 1)},
      {"stroke of no points", with(11, 0)},
      {"huge point count", with(11, '\xFF')},
      {"huge stroke count", with(10, '\xFF')},
      {"trailing byte", good + 'x'},
      {"well-formed pair", two_glyphs},  // the control case: must parse
      {"codes out of order", two_glyphs.substr(0, 16) + std::string("A\x05\x00", 3)},
      {"code repeated", two_glyphs.substr(0, 16) + std::string("a\x05\x00", 3)},
  };
  for (const Case& c : cases) {
    // The control is found by its name, so the text here and in the table must be changed
    // together.
    const bool control = std::string(c.name) == "well-formed pair";
    EXPECT_EQ(gfx::ParseStrokeFont(Bytes(c.bytes)).has_value(), control) << c.name;
  }
  EXPECT_FALSE(gfx::LoadStrokeFont("/nonexistent/bdld.font"));
}

TEST(StrokeFont, ReaderSurvivesEveryCutAndCorruptionOfTheRealFile) {
  const std::string good = gfx::SerializeStrokeFont(BuiltStrokeFont());
  ASSERT_FALSE(good.empty());
  // Each proper prefix must be refused, including the empty one and those ending exactly between
  // two glyphs, where the count in the header still promises more.
  for (size_t n = 0; n < good.size(); ++n) {
    ASSERT_FALSE(gfx::ParseStrokeFont(Bytes(good.substr(0, n)))) << "cut at " << n;
  }
  // Corrupted copies may or may not parse; they must never read out of bounds
  // (the sanitizer builds watch that) and whatever parses stays in the format.
  std::mt19937 random(866);
  for (int trial = 0; trial < 2000; ++trial) {
    std::string bad = good;
    // One to four bytes are overwritten. A draw may hit the same place twice or repeat the old
    // value, so a copy can come out unchanged and parse.
    for (int k = 0; k < 1 + trial % 4; ++k) {
      bad[random() % bad.size()] = static_cast<char>(random());
    }
    const auto parsed = gfx::ParseStrokeFont(Bytes(bad));
    if (parsed) {
      // Whatever was read, the table keeps an entry for each byte value, so text can index it
      // without a bounds check.
      ASSERT_EQ(parsed->glyphs.size(), 256u);
      EXPECT_GT(parsed->height, 0);
    }
    std::string garbage(random() % 64, '\0');
    for (char& ch : garbage) ch = static_cast<char>(random());
    // Odd trials get the right magic, so the reader goes past its first check into the random
    // bytes. Garbage shorter than four bytes is replaced whole.
    if (trial % 2) garbage.replace(0, std::min<size_t>(4, garbage.size()), "EQSF");
    (void)gfx::ParseStrokeFont(Bytes(garbage));
  }
}

}  // namespace
