// The lessons that ship: each replays headless to a screen with its
// charges and the lines of its last two builds, green and red, where the
// physics puts them. The expected facts are worked out from the charges
// and potentials each lesson sets, by hand, not read from the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/graphics.h"
#include "tests/e2e/run_program.h"
#include "tests/support/png_reader.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

struct Pixel {
  int x, y;
  auto operator<=>(const Pixel&) const = default;
};

// The grey field inside its frame, below the toolbar and above the strip.
constexpr int kLeft = 21, kRight = 619, kTop = 41, kBottom = 399;

std::vector<Pixel> PixelListOf(const gfx::Framebuffer& screen, uint8_t colour) {
  std::vector<Pixel> found;
  for (int y = kTop; y <= kBottom; ++y) {
    for (int x = kLeft; x <= kRight; ++x) {
      if (screen.At(x, y) == colour) found.push_back({x, y});
    }
  }
  return found;
}

// The glyphs of one sign: the centres of the patches of their fill colour.
std::vector<Pixel> GlyphsOf(const gfx::Framebuffer& screen, uint8_t fill) {
  std::set<Pixel> left;
  for (const Pixel& p : PixelListOf(screen, fill)) left.insert(p);
  std::vector<Pixel> centres;
  while (!left.empty()) {
    std::vector<Pixel> patch, todo{*left.begin()};
    left.erase(left.begin());
    while (!todo.empty()) {
      const Pixel p = todo.back();
      todo.pop_back();
      patch.push_back(p);
      for (const Pixel n :
           {Pixel{p.x + 1, p.y}, Pixel{p.x - 1, p.y}, Pixel{p.x, p.y + 1}, Pixel{p.x, p.y - 1}}) {
        if (left.erase(n)) todo.push_back(n);
      }
    }
    long sx = 0, sy = 0;
    for (const Pixel& p : patch) sx += p.x, sy += p.y;
    const long n = static_cast<long>(patch.size());
    centres.push_back({static_cast<int>(sx / n), static_cast<int>(sy / n)});
  }
  std::sort(centres.begin(), centres.end());
  return centres;
}

double Distance(Pixel p, int x, int y) { return std::hypot(p.x - x, p.y - y); }

// Which of the charges p is closest to.
std::size_t Nearest(Pixel p, const std::vector<Pixel>& charges) {
  std::size_t nearest = 0;
  for (std::size_t k = 1; k < charges.size(); ++k) {
    if (Distance(p, charges[k].x, charges[k].y) <
        Distance(p, charges[nearest].x, charges[nearest].y)) {
      nearest = k;
    }
  }
  return nearest;
}

// Every pixel lies within reach of one of the charges, and each charge has
// some of them.
void ExpectCircling(const std::vector<Pixel>& pixels, const std::vector<Pixel>& charges,
                    double reach) {
  std::set<std::size_t> circled;
  for (const Pixel& p : pixels) {
    const std::size_t k = Nearest(p, charges);
    EXPECT_LT(Distance(p, charges[k].x, charges[k].y), reach) << p.x << "," << p.y;
    circled.insert(k);
  }
  EXPECT_EQ(circled.size(), charges.size());
}

struct Box {
  int left, right, top, bottom;
  bool operator==(const Box&) const = default;
};

Box BoundsOf(const std::vector<Pixel>& pixels) {
  Box b{kRight, kLeft, kBottom, kTop};
  for (const Pixel& p : pixels) {
    b.left = std::min(b.left, p.x);
    b.right = std::max(b.right, p.x);
    b.top = std::min(b.top, p.y);
    b.bottom = std::max(b.bottom, p.y);
  }
  return b;
}

std::vector<int> RowsInColumn(const std::vector<Pixel>& pixels, int x) {
  std::vector<int> rows;
  for (const Pixel& p : pixels) {
    if (p.x == x) rows.push_back(p.y);
  }
  return rows;
}

// What the last screen shows: the last build in light green, the one
// before in light red.
struct Lines {
  std::vector<Pixel> green, red;
};

struct ShippedLesson {
  std::string_view file;
  std::string_view title;  // the first line, after "# "
  int positive, negative;  // charge glyphs drawn
  std::function<void(const Lines&, const gfx::Framebuffer&)> facts;
};

void PrintTo(const ShippedLesson& lesson, std::ostream* out) { *out << lesson.file; }

const std::vector<ShippedLesson>& Lessons() {
  static const std::vector<ShippedLesson> lessons{
      {"one-charge.equipot", "One charge: its lines are circles around it", 1, 0,
       [](const Lines& l, const gfx::Framebuffer&) {
         // The potential is 100 Q / r: a charge of 50 gives potential 100 at
         // r = 50 and potential 50 at r = 100.
         for (const Pixel& p : l.red)
           EXPECT_NEAR(Distance(p, 320, 220), 50, 1) << p.x << "," << p.y;
         for (const Pixel& p : l.green) {
           EXPECT_NEAR(Distance(p, 320, 220), 100, 1) << p.x << "," << p.y;
         }
       }},
      {"like-charges.equipot",
       "Two like charges: apart near them, one line around both farther out", 2, 0,
       [](const Lines& l, const gfx::Framebuffer&) {
         // Midway the potential is 2 x 100 x 40 / 80 = 100: the lines of 110
         // stay on either side, the one of 90 crosses where 8000 / r = 90,
         // r = 88.9, 38.7 above and below the axis.
         EXPECT_TRUE(RowsInColumn(l.red, 320).empty());
         EXPECT_EQ(RowsInColumn(l.green, 320), (std::vector<int>{181, 259}));
       }},
      {"dipole.equipot", "A dipole: a positive and a negative charge", 1, 1,
       [](const Lines& l, const gfx::Framebuffer&) {
         // +20 around the positive charge, -20 its mirror image around the
         // negative one, each reaching farther on the side away from the other.
         const Box red = BoundsOf(l.red), green = BoundsOf(l.green);
         EXPECT_LT(red.right, 320);
         EXPECT_GT(green.left, 320);
         EXPECT_EQ(green, (Box{640 - red.right, 640 - red.left, red.top, red.bottom}));
         EXPECT_GT(270 - red.left, 2 * (red.right - 270));
       }},
      {"quadrupole.equipot", "A quadrupole: four charges of alternating sign", 2, 2,
       [](const Lines& l, const gfx::Framebuffer&) {
         // +15 in the quarters of the positive charges (top left, bottom
         // right), -15 in those of the negative ones.
         std::set<std::pair<bool, bool>> red_quarters, green_quarters;
         for (const Pixel& p : l.red) red_quarters.insert({p.x > 320, p.y > 220});
         for (const Pixel& p : l.green) green_quarters.insert({p.x > 320, p.y > 220});
         EXPECT_EQ(red_quarters, (std::set<std::pair<bool, bool>>{{false, false}, {true, true}}));
         EXPECT_EQ(green_quarters, (std::set<std::pair<bool, bool>>{{true, false}, {false, true}}));
       }},
      {"capacitor.equipot", "A capacitor: two rows of charges as plates", 9, 9,
       [](const Lines& l, const gfx::Framebuffer& screen) {
         for (int x = 200; x <= 440; x += 30) {
           EXPECT_EQ(screen.At(x, 150), gfx::kLightMagenta) << x;
           EXPECT_EQ(screen.At(x, 290), gfx::kLightBlue) << x;
         }
         // Between the plates +25 runs just above the middle, -25 as far
         // below it, straight along them: a row or two over their length.
         std::set<int> rows;
         for (int x = 230; x <= 410; ++x) {
           const std::vector<int> red = RowsInColumn(l.red, x), green = RowsInColumn(l.green, x);
           ASSERT_EQ(red.size(), 1u) << x;
           ASSERT_EQ(green.size(), 1u) << x;
           EXPECT_GT(red[0], 205) << x;
           EXPECT_LT(red[0], 220) << x;
           EXPECT_EQ(green[0], 440 - red[0]) << x;
           rows.insert(red[0]);
         }
         EXPECT_LE(*rows.rbegin() - *rows.begin(), 1);
         // Past the ends of the plates they bend away from each other.
         for (int x : {100, 540}) {
           const std::vector<int> red = RowsInColumn(l.red, x), green = RowsInColumn(l.green, x);
           ASSERT_FALSE(red.empty()) << x;
           ASSERT_FALSE(green.empty()) << x;
           EXPECT_LT(*std::max_element(red.begin(), red.end()), 190) << x;
           EXPECT_GT(*std::min_element(green.begin(), green.end()), 250) << x;
         }
       }},
      {"ring.equipot", "The assignment: a ring of six like charges", 6, 0,
       [](const Lines& l, const gfx::Framebuffer&) {
         // At 250 a small line around each charge; at 150 one line outside
         // the ring, whose centre is at about 6 x 100 x 30 / 90 = 200.
         ExpectCircling(
             l.red, {{410, 220}, {365, 298}, {275, 298}, {230, 220}, {275, 142}, {365, 142}}, 30);
         for (const Pixel& p : l.green) EXPECT_GT(Distance(p, 320, 220), 120);
       }},
      {"demonstration.equipot", "The demonstration at three potentials", 5, 5,
       [](const Lines& l, const gfx::Framebuffer& screen) {
         // The ten charges of the demonstration, each of 30 or -30.
         const std::vector<Pixel> positive{
             {150, 150}, {100, 260}, {320, 170}, {450, 250}, {360, 310}};
         const std::vector<Pixel> negative{
             {180, 230}, {240, 210}, {280, 190}, {350, 200}, {200, 300}};
         for (const Pixel& c : positive) EXPECT_EQ(screen.At(c.x, c.y), gfx::kLightMagenta);
         for (const Pixel& c : negative) EXPECT_EQ(screen.At(c.x, c.y), gfx::kLightBlue);
         // At 100 a small line around each positive charge, where 100 x 30 / r
         // alone gives r = 30; at 40 lines reach far out around the groups.
         ExpectCircling(l.red, positive, 30);
         std::vector<Pixel> all = positive;
         all.insert(all.end(), negative.begin(), negative.end());
         EXPECT_TRUE(std::any_of(l.green.begin(), l.green.end(), [&all](Pixel p) {
           return Distance(p, all[Nearest(p, all)].x, all[Nearest(p, all)].y) > 60;
         }));
       }},
  };
  return lessons;
}

std::vector<std::string> Split(std::string_view list) {
  std::vector<std::string> names;
  std::istringstream in{std::string(list)};
  for (std::string name; std::getline(in, name, ',');) names.push_back(name);
  return names;
}

std::string FirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::optional<gfx::Framebuffer> Replay(const fs::path& lesson, const fs::path& picture,
                                       e2e::RunResult& run) {
  run = e2e::RunEquipot({"--replay", lesson.string(), "--screenshot", picture.string()});
  return test_support::ReadPng(picture.string());
}

// The table holds every shipped lesson, in the list's order, and the
// folder holds no lesson off the list.
TEST(Lessons, TheTableIsTheShippedList) {
  std::vector<std::string> in_table;
  for (const ShippedLesson& l : Lessons()) in_table.emplace_back(l.file);
  EXPECT_EQ(in_table, Split(EQUIPOT_LESSONS));

  std::vector<std::string> in_folder;
  for (const auto& entry : fs::directory_iterator(EQUIPOT_LESSON_DIR)) {
    if (entry.path().extension() == ".equipot") in_folder.push_back(entry.path().filename());
  }
  std::sort(in_folder.begin(), in_folder.end());
  std::sort(in_table.begin(), in_table.end());
  EXPECT_EQ(in_folder, in_table);
}

// The README's hand-written example is the shipped dipole lesson: its title
// and its lines, without the other comments.
TEST(Lessons, TheReadmeExampleIsTheDipoleLesson) {
  std::ifstream lesson(fs::path(EQUIPOT_LESSON_DIR) / "dipole.equipot");
  std::string expected, line;
  std::getline(lesson, expected);
  expected += '\n';
  while (std::getline(lesson, line)) {
    if (!line.empty() && line[0] != '#') expected += line + '\n';
  }
  std::ifstream readme(fs::path(EQUIPOT_SOURCE_DIR) / "README.md");
  std::stringstream text;
  text << readme.rdbuf();
  const std::string all = text.str();
  const std::size_t start = all.find("```\n" + expected.substr(0, expected.find('\n')));
  ASSERT_NE(start, std::string::npos) << "no example block opens with the dipole's title";
  const std::size_t body = start + 4;
  EXPECT_EQ(all.substr(body, all.find("```", body) - body), expected);
}

class ShippedLessonTest : public testing::TestWithParam<ShippedLesson> {};

TEST_P(ShippedLessonTest, ReplaysToItsLines) {
  const ShippedLesson& lesson = GetParam();
  const fs::path file = fs::path(EQUIPOT_LESSON_DIR) / lesson.file;

  // The page names a lesson by its first line: a short English title.
  EXPECT_EQ(FirstLine(file), "# " + std::string(lesson.title));
  EXPECT_LE(lesson.title.size(), 72u);
  EXPECT_TRUE(std::all_of(lesson.title.begin(), lesson.title.end(),
                          [](char c) { return c >= ' ' && c <= '~'; }));

  const test_files::TempDir scratch("lesson");
  e2e::RunResult run;
  const auto screen = Replay(file, scratch.path() / "last.png", run);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(screen);

  Lines lines{PixelListOf(*screen, gfx::kLightGreen), PixelListOf(*screen, gfx::kLightRed)};
  EXPECT_FALSE(lines.green.empty()) << "no lines of the last build";
  EXPECT_FALSE(lines.red.empty()) << "no lines of the build before";
  EXPECT_EQ(GlyphsOf(*screen, gfx::kLightMagenta).size(),
            static_cast<std::size_t>(lesson.positive));
  EXPECT_EQ(GlyphsOf(*screen, gfx::kLightBlue).size(), static_cast<std::size_t>(lesson.negative));
  lesson.facts(lines, *screen);

  // The same text under a plain .txt name plays the same.
  const fs::path plain = scratch.path() / "lesson.txt";
  fs::copy_file(file, plain);
  e2e::RunResult plain_run;
  const auto plain_screen = Replay(plain, scratch.path() / "plain.png", plain_run);
  ASSERT_EQ(plain_run.exit_code, 0) << plain_run.err;
  ASSERT_TRUE(plain_screen);
  EXPECT_TRUE(plain_screen->pixels == screen->pixels);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLessonTest, testing::ValuesIn(Lessons()),
                         [](const auto& param_info) {
                           const std::string_view file = param_info.param.file;
                           std::string name(file.substr(0, file.find('.')));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
