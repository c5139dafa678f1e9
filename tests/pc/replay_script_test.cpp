// Replay scripts: what each line becomes, and what a bad line is told.
#include "pc/replay_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "pc/printable.h"
#include "tests/support/test_files.h"

namespace pc {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ReplayAction. Without it a failed comparison of actions could show them as raw bytes. It prints
// the kind as its number and the button as its word.
void PrintTo(const ReplayAction& a, std::ostream* os) {
  *os << "{kind " << int(a.kind) << " " << ButtonWord(a.button) << " " << a.x << "," << a.y
      << " line " << a.line << " hold " << a.hold_ms << " shot " << a.shot << "}";
}
}  // namespace pc

namespace {

using pc::Button;
using Kind = pc::ReplayAction::Kind;

// Builds an expected action. Coordinates come as int so that callers can pass expressions such as
// -(i % 480), and are narrowed here; callers keep them within 16 bits. The hold keeps the struct's
// default and the button is left unless given, so a parsed move matches only if its unused button
// is left too.
pc::ReplayAction Act(Kind kind, int line, int x = 0, int y = 0, Button b = Button::kLeft,
                     uint32_t shot = 0) {
  pc::ReplayAction a;
  a.kind = kind;
  a.line = line;
  a.x = static_cast<int16_t>(x);
  a.y = static_cast<int16_t>(y);
  a.button = b;
  a.shot = shot;
  return a;
}
// A shot carries an index into the script's list of names, not the name. Repeated names are not
// merged: the shots a.png, b.png, a.png have the indices 0, 1 and 2.
pc::ReplayAction Shot(int line, uint32_t index = 0) {
  return Act(Kind::kShot, line, 0, 0, Button::kLeft, index);
}

// Parses a text that has to be good. ASSERT_TRUE cannot be used in a function that returns a
// value, so a refused text marks the test as failed and an empty script is returned, which lets
// the caller go on without reading an absent one.
pc::ReplayScript Parsed(const std::string& text) {
  pc::ReplayScriptResult r = pc::ParseReplayScript(text, "s.txt");
  EXPECT_TRUE(r.script) << text << ": " << r.error;
  return r.script ? std::move(*r.script) : pc::ReplayScript{};
}

// The actions as the mouse takes them, without the lines they came from.
std::vector<pc::ReplayAction> Unlined(const pc::ReplayActions& actions) {
  std::vector<pc::ReplayAction> unlined(actions.begin(), actions.end());
  for (pc::ReplayAction& a : unlined) a.line = 0;
  return unlined;
}

TEST(ReplayScript, GoodLines) {
  struct Case {
    std::string text;
    std::vector<pc::ReplayAction> actions;
    std::vector<std::string> shots = {};
  };
  // Blanks include tabs, vertical tabs and form feeds, and a carriage return before the newline is
  // dropped. Numbers are decimal even with leading zeros, so 007 is 7, and -0 is 0. A click
  // becomes two actions, a move with the press and then a release that has no position. In the
  // longest line, the 8 bytes of "move 1 1" and the spaces fill the limit exactly; the newline is
  // not counted.
  const std::vector<Case> cases = {
      {"move 10 20", {Act(Kind::kMove, 1, 10, 20)}},
      {"move -32768 32767", {Act(Kind::kMove, 1, -32768, 32767)}},
      {"  move\t-0   007 \t", {Act(Kind::kMove, 1, 0, 7)}},
      {"move 1 2# no space needed", {Act(Kind::kMove, 1, 1, 2)}},
      {"move 1 2\r\n", {Act(Kind::kMove, 1, 1, 2)}},
      {"\vmove\f1\v2\f", {Act(Kind::kMove, 1, 1, 2)}},
      {"press left", {Act(Kind::kPress, 1)}},
      {"press right   # a comment", {Act(Kind::kPress, 1, 0, 0, Button::kRight)}},
      {"release middle", {Act(Kind::kRelease, 1, 0, 0, Button::kMiddle)}},
      {"click 370 255", {Act(Kind::kMoveAndPress, 1, 370, 255), Act(Kind::kRelease, 1)}},
      {"click 5 6 right",
       {Act(Kind::kMoveAndPress, 1, 5, 6, Button::kRight),
        Act(Kind::kRelease, 1, 0, 0, Button::kRight)}},
      {"shot out.png", {Shot(1)}, {"out.png"}},
      {"shot  my shots/a b.PNG  \r", {Shot(1)}, {"my shots/a b.PNG"}},
      {"shot ./x/..y..png # what it shows", {Shot(1)}, {"./x/..y..png"}},
      {"shot $(rm -rf ~);`id`.png", {Shot(1)}, {"$(rm -rf ~);`id`.png"}},
      {"shot a.png\nshot b.png\nshot a.png",
       {Shot(1, 0), Shot(2, 1), Shot(3, 2)},
       {"a.png", "b.png", "a.png"}},
      {"", {}},
      {"\n\n   \n# only talk\n", {}},
      // A byte order mark, as Windows Notepad writes it, opens the file.
      {"\xEF\xBB\xBF"
       "click 500 15\r\n",
       {Act(Kind::kMoveAndPress, 1, 500, 15), Act(Kind::kRelease, 1)}},
      {"\xEF\xBB\xBF", {}},
      // The longest line there may be.
      {"move 1 1" + std::string(pc::kMaxLineBytes - 8, ' ') + "\n", {Act(Kind::kMove, 1, 1, 1)}},
      {"# set-up\n\nmove 1 1\n  # wait\nclick 2 3\nshot a.png",
       {Act(Kind::kMove, 3, 1, 1), Act(Kind::kMoveAndPress, 5, 2, 3), Act(Kind::kRelease, 5),
        Shot(6)},
       {"a.png"}},
  };
  for (const Case& c : cases) {
    const pc::ReplayScriptResult r = pc::ParseReplayScript(c.text, "s.txt");
    // Stops the test here on a refused text, since the lines below read the script.
    ASSERT_TRUE(r.script) << c.text << ": " << r.error;
    EXPECT_EQ(r.script->actions, c.actions) << c.text;
    EXPECT_EQ(r.script->shots, c.shots) << c.text;
    EXPECT_EQ(r.script->file_name, "s.txt");
  }
}

// Each lesson word is the clicks a student makes, at the centres of the hit
// areas (worked out here by hand from the boxes the workbench reacts to).
TEST(ReplayScript, LessonWordsAreTheClicksAStudentMakes) {
  // A lesson word beside the click lines that must give the same actions. A number is keyed after
  // a click on clear, digit by digit, with minus after the digits and OK last: -99 is clear, 9, 9,
  // minus, OK. A plain "demo" keys nothing and goes straight to OK, so the value on offer is taken
  // as it comes. "wait 100" equals an empty text because it makes no action.
  struct Case {
    std::string words;
    std::string clicks;
  };
  // Keypad: clear (370,150), OK (370,250); 1 (232,190) 2 (261,190) 3 (288,190)
  // and 4 (232,214) 5 (261,214) 6 (289,214) 7 (232,238) 8 (261,238)
  // and 9 (289,238), minus (232,262) 0 (261,262).
  const std::vector<Case> cases = {
      {"charge 300 200 5", "click 300 200\nclick 370 150\nclick 261 214\nclick 370 250"},
      {"charge 26 46 -99",
       "click 26 46\nclick 370 150\nclick 289 238\nclick 289 238\nclick 232 262\nclick 370 250"},
      {"charge 614 394 0", "click 614 394\nclick 370 150\nclick 261 262\nclick 370 250"},
      {"charge 100 100 -10",
       "click 100 100\nclick 370 150\nclick 232 190\nclick 261 262\nclick 232 262\n"
       "click 370 250"},
      {"charge  26\t50 -0", "click 26 50\nclick 370 150\nclick 261 262\nclick 370 250"},
      {"delete 300 200", "click 300 200 right"},
      {"delete 26 1", "click 26 1 right"},
      {"delete 614 394", "click 614 394 right"},
      {"build 100",
       "click 293 15\nclick 370 150\nclick 232 190\nclick 261 262\nclick 261 262\n"
       "click 370 250"},
      {"build -999",
       "click 293 15\nclick 370 150\nclick 289 238\nclick 289 238\nclick 289 238\n"
       "click 232 262\nclick 370 250"},
      {"build 0", "click 293 15\nclick 370 150\nclick 261 262\nclick 370 250"},
      {"build 12", "click 293 15\nclick 370 150\nclick 232 190\nclick 261 190\nclick 370 250"},
      {"build 3", "click 293 15\nclick 370 150\nclick 288 190\nclick 370 250"},
      {"build 4", "click 293 15\nclick 370 150\nclick 232 214\nclick 370 250"},
      {"build 6", "click 293 15\nclick 370 150\nclick 289 214\nclick 370 250"},
      {"build 7", "click 293 15\nclick 370 150\nclick 232 238\nclick 370 250"},
      {"build 8", "click 293 15\nclick 370 150\nclick 261 238\nclick 370 250"},
      {"demo", "click 559 15\nclick 370 250"},
      {"demo # as it comes", "click 559 15\nclick 370 250"},
      {"demo 250",
       "click 559 15\nclick 370 150\nclick 261 190\nclick 261 214\nclick 261 262\n"
       "click 370 250"},
      {"task", "click 423 15\nclick 535 252\nclick 500 280"},
      {"clear", "click 150 15"},
      {"exit", "click 36 15"},
      {"wait 100", ""},
  };
  for (const Case& c : cases) {
    // Both sides go through the parser, so this test rests on click lines being read rightly,
    // which GoodLines checks by itself.
    const pc::ReplayScript words = Parsed(c.words);
    const pc::ReplayScript clicks = Parsed(c.clicks);
    EXPECT_EQ(Unlined(words.actions), Unlined(clicks.actions)) << c.words;
    for (const pc::ReplayAction& a : words.actions) EXPECT_EQ(a.line, 1) << c.words;
  }
}

// wait holds the screen before the next action, whatever the next line
// makes; waits in a row add up, and those at the end hold the last screen.
TEST(ReplayScript, WaitsHoldTheNextActionWithoutAddingOne) {
  // The text puts waits before the first action, between two lines with a blank one among them,
  // and after the last action.
  const pc::ReplayScript s = Parsed(
      "wait 300\nclick 1 2\nwait 5\n\nwait 7 # more\ncharge 300 200 1\nwait 60000\n"
      "wait 60000\n");
  // The click gives 2 actions. The charge gives 8: the place, clear, the digit 1 and OK are four
  // clicks, each a press and a release.
  ASSERT_EQ(s.actions.size(), 2u + 8u);
  EXPECT_EQ(s.actions[0].hold_ms, 300);
  // The hold goes to the press that opens the click; its release follows without one.
  EXPECT_EQ(s.actions[1].hold_ms, 0);
  // 5 + 7: neither the blank line nor the comment breaks the run. The sum lands on the first of
  // the charge's eight actions, and the other seven have none.
  EXPECT_EQ(s.actions[2].hold_ms, 12);
  for (size_t i = 3; i < s.actions.size(); ++i) EXPECT_EQ(s.actions[i].hold_ms, 0);
  // No action follows the last two waits, so their sum is kept on the script itself: 60000 +
  // 60000.
  EXPECT_EQ(s.final_hold_ms, 120000);
  EXPECT_EQ(Parsed("move 1 1\n").final_hold_ms, 0);
  EXPECT_EQ(Parsed("wait 0\nmove 1 1\n").actions[0].hold_ms, 0);
}

// A message has the file, the line, what was expected and what was found, and is compared whole.
// Rewording one in the parser therefore means changing it here as well.
TEST(ReplayScript, BadLinesAreRefusedWithFileLineAndWhatWasExpected) {
  // The pieces of text below are shared by many cases. This one follows the name of the
  // coordinate, X or Y, so a case also tells which of the two was refused.
  const std::string number = ", a whole number from -32768 to 32767, found ";
  const std::string word =
      "expected move, press, release, click, shot, charge, delete, build, demo, task, clear, "
      "exit or wait, found ";
  // Charges start at y 46 although the pointer can go up to y 1, as the delete message says. A
  // click at (500, 15) is thus within the pointer's reach and still refused for a charge.
  const std::string charge_area = " places no charge: charges go at x 26..614, y 46..394";
  // Already holds the word found, "100", so it serves that one case; the other charge values spell
  // their message out.
  const std::string value =
      "expected VALUE, a whole number from -99 to 99, found \"100\" (the keypad takes 2 digits "
      "and a sign)";
  const std::string potential = "expected POTENTIAL, a whole number from -999 to 999, found ";
  const std::string three = " (the keypad takes 3 digits and a sign)";
  const std::string ms = "expected MS, a whole number of milliseconds from 0 to 60000, found ";
  const std::string below = "a shot is written below the current folder, and ";
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"jump 1 2", "s.txt:1: " + word + "\"jump\""},
      {"Move 1 2", "s.txt:1: " + word + "\"Move\""},
      {"move", "s.txt:1: expected X" + number + "the end of the line"},
      {"move 1", "s.txt:1: expected Y" + number + "the end of the line"},
      {"move 1 # 2", "s.txt:1: expected Y" + number + "the end of the line"},
      {"move 1 2x", "s.txt:1: expected Y" + number + "\"2x\""},
      {"move 1.5 2", "s.txt:1: expected X" + number + "\"1.5\""},
      {"move +1 2", "s.txt:1: expected X" + number + "\"+1\""},
      {"move 0x10 2", "s.txt:1: expected X" + number + "\"0x10\""},
      {"move - 2", "s.txt:1: expected X" + number + "\"-\""},
      {"move 32768 0", "s.txt:1: expected X" + number + "\"32768\""},
      {"move 0 -32769", "s.txt:1: expected Y" + number + "\"-32769\""},
      {"move 99999999999999999999 0", "s.txt:1: expected X" + number + "\"99999999999999999999\""},
      {"move 1 2 3", "s.txt:1: expected the end of the line after move X Y, found \"3\""},
      {"press", "s.txt:1: expected a button, left, right or middle, found the end of the line"},
      {"release up", "s.txt:1: expected a button, left, right or middle, found \"up\""},
      {"press Left", "s.txt:1: expected a button, left, right or middle, found \"Left\""},
      {"press left now", "s.txt:1: expected the end of the line after press B, found \"now\""},
      {"click 1", "s.txt:1: expected Y" + number + "the end of the line"},
      {"click 1 2 both", "s.txt:1: expected a button, left, right or middle, found \"both\""},
      {"click 1 2 left twice",
       "s.txt:1: expected the end of the line after click X Y [B], found \"twice\""},
      {"shot", "s.txt:1: expected a file name after shot"},
      {"shot   # nothing", "s.txt:1: expected a file name after shot"},
      {std::string("shot out\0x.png", 15),
       "s.txt:1: expected a file name without control characters after shot"},
      {"shot a\tb.png", "s.txt:1: expected a file name without control characters after shot"},
      {"shot a\x7f.png", "s.txt:1: expected a file name without control characters after shot"},
      {"shot a\x1f.png", "s.txt:1: expected a file name without control characters after shot"},
      // Echoed words are cut short, and what a terminal would not show is escaped.
      {"move " + std::string(1000, '7') + " 1",
       "s.txt:1: expected X" + number + "\"" + std::string(40, '7') + "\"... (1000 bytes)"},
      {"\xff\xfe\x01\x1b[31m", "s.txt:1: " + word + "\"\\xff\\xfe\\x01\\x1b[31m\""},
      {"двигать 1 2", "s.txt:1: " + word + "\"двигать\""},
      {"\xEF\xBB\xBF"
       "jump",
       "s.txt:1: " + word + "\"jump\""},
      // Only the file's first bytes may be a byte order mark.
      {"move 1 1\n\xEF\xBB\xBFmove 2 2", "s.txt:2: " + word + "\"\\xef\\xbb\\xbfmove\""},
      // Lesson words that cannot work as written.
      {"charge 25 200 1", "s.txt:1: a click at (25, 200)" + charge_area},
      {"charge 615 200 1", "s.txt:1: a click at (615, 200)" + charge_area},
      {"charge 300 45 1", "s.txt:1: a click at (300, 45)" + charge_area},
      {"charge 300 395 1", "s.txt:1: a click at (300, 395)" + charge_area},
      {"charge 500 15 1", "s.txt:1: a click at (500, 15)" + charge_area},
      {"charge 300 200 100", "s.txt:1: " + value},
      {"charge 300 200 -100",
       "s.txt:1: expected VALUE, a whole number from -99 to 99, found "
       "\"-100\" (the keypad takes 2 digits and a sign)"},
      {"charge 300 200",
       "s.txt:1: expected VALUE, a whole number from -99 to 99, found the end "
       "of the line (the keypad takes 2 digits and a sign)"},
      {"charge 300 200 1.5",
       "s.txt:1: expected VALUE, a whole number from -99 to 99, found "
       "\"1.5\" (the keypad takes 2 digits and a sign)"},
      {"charge 300 200 +5",
       "s.txt:1: expected VALUE, a whole number from -99 to 99, found "
       "\"+5\" (the keypad takes 2 digits and a sign)"},
      {"charge x 200 1", "s.txt:1: expected X" + number + "\"x\""},
      {"charge 300", "s.txt:1: expected Y" + number + "the end of the line"},
      {"charge 300 200 1 2",
       "s.txt:1: expected the end of the line after charge X Y VALUE, found \"2\""},
      {"delete 25 200",
       "s.txt:1: the pointer cannot go to (25, 200) to delete a charge: it stays within x "
       "26..614, y 1..394"},
      {"delete 300 0",
       "s.txt:1: the pointer cannot go to (300, 0) to delete a charge: it stays within x "
       "26..614, y 1..394"},
      {"delete 300 395",
       "s.txt:1: the pointer cannot go to (300, 395) to delete a charge: it stays within x "
       "26..614, y 1..394"},
      {"delete 300", "s.txt:1: expected Y" + number + "the end of the line"},
      {"delete 300 200 right",
       "s.txt:1: expected the end of the line after delete X Y, found \"right\""},
      {"build", "s.txt:1: " + potential + "the end of the line" + three},
      {"build 1000", "s.txt:1: " + potential + "\"1000\"" + three},
      {"build -1000", "s.txt:1: " + potential + "\"-1000\"" + three},
      {"build 1e2", "s.txt:1: " + potential + "\"1e2\"" + three},
      {"build 100 200",
       "s.txt:1: expected the end of the line after build POTENTIAL, found "
       "\"200\""},
      {"demo 1000", "s.txt:1: " + potential + "\"1000\"" + three},
      {"demo ten", "s.txt:1: " + potential + "\"ten\"" + three},
      {"demo 1 2", "s.txt:1: expected the end of the line after demo [POTENTIAL], found \"2\""},
      {"task 2", "s.txt:1: expected the end of the line after task, found \"2\""},
      {"clear all", "s.txt:1: expected the end of the line after clear, found \"all\""},
      {"exit now", "s.txt:1: expected the end of the line after exit, found \"now\""},
      {"wait", "s.txt:1: " + ms + "the end of the line"},
      {"wait -1", "s.txt:1: " + ms + "\"-1\""},
      {"wait 60001", "s.txt:1: " + ms + "\"60001\""},
      {"wait 99999999999", "s.txt:1: " + ms + "\"99999999999\""},
      {"wait 1s", "s.txt:1: " + ms + "\"1s\""},
      {"wait 1 2", "s.txt:1: expected the end of the line after wait MS, found \"2\""},
      {"Charge 300 200 1", "s.txt:1: " + word + "\"Charge\""},
      // Shots write pictures below the current folder, and nothing else.
      {"shot /tmp/x.png", "s.txt:1: " + below + "\"/tmp/x.png\" is an absolute path"},
      {"shot //x.png", "s.txt:1: " + below + "\"//x.png\" is an absolute path"},
      {"shot ../x.png", "s.txt:1: " + below + "\"../x.png\" goes up out of it with \"..\""},
      {"shot a/../../x.png",
       "s.txt:1: " + below + "\"a/../../x.png\" goes up out of it with \"..\""},
      {"shot a/..", "s.txt:1: " + below + "\"a/..\" goes up out of it with \"..\""},
      {"shot x.txt", "s.txt:1: a shot writes a PNG picture, and \"x.txt\" does not end in .png"},
      {"shot x.png.sh",
       "s.txt:1: a shot writes a PNG picture, and \"x.png.sh\" does not end in .png"},
      {"shot png", "s.txt:1: a shot writes a PNG picture, and \"png\" does not end in .png"},
      {"shot x.pn g", "s.txt:1: a shot writes a PNG picture, and \"x.pn g\" does not end in .png"},
      // The limits.
      {std::string(pc::kMaxLineBytes + 1, 'x'),
       "s.txt:1: a line longer than 4096 bytes, the most a line may hold"},
      {"move 1 1\n" + std::string(pc::kMaxLineBytes + 1, ' ') + "\nmove 2 2",
       "s.txt:2: a line longer than 4096 bytes, the most a line may hold"},
      {std::string(pc::kMaxScriptBytes - 9, '\n') + "move 1 1\nmove 2 2\n",
       "s.txt:16777209: the script goes on past 16777216 bytes, the most a script may hold"},
      {std::string(pc::kMaxScriptBytes - 1, '\n') + "\n\n",
       "s.txt:16777217: the script goes on past 16777216 bytes, the most a script may hold"},
      {"move \x01\x7f\"\\ 2", "s.txt:1: expected X" + number + "\"\\x01\\x7f\\x22\\x5c\""},
      // The line counted is the file's, comments and blank lines included.
      {"# start\n\nmove 1 1\nclick 2 3\r\nmove 1 2 3\nmove 4",
       "s.txt:5: expected the end of the line after move X Y, found \"3\""},
  };
  // A script of the limit exactly is read.
  EXPECT_TRUE(pc::ParseReplayScript(std::string(pc::kMaxScriptBytes, '\n'), "s.txt").script);
  for (const Case& c : cases) {
    const pc::ReplayScriptResult r = pc::ParseReplayScript(c.text, "s.txt");
    // Cut to 40 bytes, because some of these texts are as long as a whole script.
    EXPECT_FALSE(r.script) << c.text.substr(0, 40);
    EXPECT_EQ(r.error, c.error) << c.text;
  }
  // The file's own name is escaped too.
  EXPECT_EQ(pc::ParseReplayScript("exit 1", "\x1b[2Jlesson.txt").error,
            "\\x1b[2Jlesson.txt:1: expected the end of the line after exit, found \"1\"");
}

// However many waits come in a row, the hold they make stops at the most an
// action can carry.
TEST(ReplayScript, WaitsAddUpToTheLongestHoldAndNoFurther) {
  // Held in 64 bits because the sum in the loop below has to pass this value to end it; in 32 bits
  // that last addition would overflow.
  constexpr int64_t kLongest = std::numeric_limits<int32_t>::max();
  std::string waits;
  // Adds waits until their sum is past the limit. In steps of 60000 that takes 35792 lines, which
  // add up to 2147520000, a little over 2147483647.
  for (int64_t sum = 0; sum <= kLongest; sum += pc::kMaxPaceMs) waits += "wait 60000\n";
  // The same run stands before the one action and after it, so the limit is tried both on an
  // action's hold and on the final hold.
  const pc::ReplayScript s = Parsed(waits + "move 1 1\n" + waits);
  ASSERT_EQ(s.actions.size(), 1u);
  EXPECT_EQ(s.actions[0].hold_ms, kLongest);
  EXPECT_EQ(s.final_hold_ms, kLongest);
}

// A line is refused as soon as it grows past the limit, however it comes in
// pieces, and the reader never holds much more than a line for it.
TEST(ReplayScript, ALongLineIsRefusedAsItGrowsWithinALinesMemory) {
  const std::string first = "move 1 1\n";
  // One mebibyte without a newline, 256 times what a line may hold.
  const std::string rest(size_t{1} << 20, 'x');
  struct Case {
    std::string name;
    std::vector<std::string> pieces;
    // Counted from 0, with the good first line as part of the count. In pieces of 100 bytes,
    // pieces 1 to 40 bring 4000 bytes and piece 41 brings 4100, over the 4096 allowed, so 4096 /
    // 100 + 1 = 41 is refused.
    size_t refused_at;  // the piece whose bytes take the line past the limit
  };
  // Many more pieces are made than the limit needs, so a reader that refused late would stop at a
  // higher index and fail the comparison.
  std::vector<std::string> small = {first};
  while (small.size() * 100 < rest.size()) small.push_back(std::string(100, 'x'));
  // The second case stays under the limit with 4000 bytes and passes it in a piece that is itself
  // far longer than a line. In the third the good line, the long one and another good one come at
  // once.
  const std::vector<Case> cases = {
      {"a line without end, in small pieces", small, pc::kMaxLineBytes / 100 + 1},
      {"its last piece much longer than a line",
       {first, std::string(4000, 'x'), rest + "\n", "move 2 2\n"},
       2},
      {"whole in one piece", {first + rest + "\nmove 2 2\n"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::ScriptReader reader("s.txt");
    // The loop below stops at the first piece refused without counting it, so this ends as that
    // piece's index, or as the number of pieces if all were taken.
    size_t at = 0;
    while (at < c.pieces.size() && reader.Feed(c.pieces[at])) ++at;
    EXPECT_EQ(at, c.refused_at);
    // The bound is 8192 bytes even where a single piece brings a mebibyte, so the reader cannot
    // store a piece whole before it looks at the length.
    EXPECT_LE(reader.held_bytes(), 2 * pc::kMaxLineBytes);
    // A refusal is final: a good line fed afterwards is turned down as well, and Finish still
    // tells the first fault.
    EXPECT_FALSE(reader.Feed("move 3 3\n"));
    const pc::ReplayScriptResult r = reader.Finish();
    EXPECT_FALSE(r.script);
    EXPECT_EQ(r.error, "s.txt:2: a line longer than 4096 bytes, the most a line may hold");
  }
}

// A script read in pieces of any size reads as it does whole: lines split
// anywhere, the limits and the first fault found where they are.
TEST(ReplayScript, PiecesReadAsTheWhole) {
  // The texts hold what a cut could spoil: a byte order mark, a carriage return with its newline,
  // a last line that has no newline, a fault with another after it, a line of exactly the limit,
  // and lines one byte over it with and without an end.
  const std::vector<std::string> texts = {
      "\xEF\xBB\xBF"
      "click 500 15\r\ncharge 300 200 -5\n# note\nwait 20\nshot a.png\nbuild 7",
      "move 1 1\nmove 1 2 3\nmove 4",
      "move 1 1\n" + std::string(pc::kMaxLineBytes, ' ') + "\nmove 2 2\n",
      "move 1 1\n" + std::string(pc::kMaxLineBytes + 1, ' ') + "\nmove 2 2\n",
      "move 1 1\n" + std::string(pc::kMaxLineBytes + 1, ' '),
  };
  for (const std::string& text : texts) {
    // The reading in one piece is the measure. Whether its result is right is left to the other
    // tests; here the two ways only have to agree.
    const pc::ReplayScriptResult whole = pc::ParseReplayScript(text, "s.txt");
    // Pieces of one byte cut at each place there is, so the three bytes of the mark come one by
    // one. Pieces of 4096 are as long as the longest line but do not start where lines do.
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{4096}}) {
      pc::ScriptReader reader("s.txt");
      // The feeding is done in the condition, so the body is empty and a refusal ends the loop.
      // The last piece may be shorter, as substr stops at the end of the text.
      for (size_t at = 0; at < text.size() && reader.Feed(text.substr(at, piece)); at += piece) {
      }
      const pc::ReplayScriptResult pieces = reader.Finish();
      // The errors are compared first and end the test if they differ, as the script read in
      // pieces is used below without a check of its own.
      ASSERT_EQ(pieces.error, whole.error) << text.substr(0, 40) << " in pieces of " << piece;
      if (whole.script) {
        EXPECT_EQ(pieces.script->actions, whole.script->actions);
        EXPECT_EQ(pieces.script->shots, whole.script->shots);
      }
    }
  }
  // The limit holds however the bytes come, and feeding stops there.
  pc::ScriptReader reader("s.txt");
  const std::string lines(65536 / 9 * 9, 'x');
  // Filled with whole lines of 9 bytes up to 65529. The script limit is no multiple of that: 256
  // chunks make 16775424 bytes, and the limit falls 1792 bytes into the next one, in the middle of
  // a line.
  std::string chunk;
  while (chunk.size() < 65536 - 9) chunk += "move 1 1\n";
  // Counts the chunks that were taken whole; the one refused is not added.
  size_t fed = 0;
  while (reader.Feed(chunk)) {
    fed += chunk.size();
    // Also keeps the loop from running on for ever if the reader never refused.
    ASSERT_LE(fed, pc::kMaxScriptBytes);
  }
  // The reader counts the part of the refused chunk that still fitted, so its size is the limit
  // itself, more than the bytes counted above.
  EXPECT_EQ(reader.size(), pc::kMaxScriptBytes);
  EXPECT_FALSE(reader.Feed("move 1 1\n"));
  const pc::ReplayScriptResult r = reader.Finish();
  EXPECT_FALSE(r.script);
  // Searched for without the line number in front, which depends on how many lines fitted.
  EXPECT_NE(r.error.find(": the script goes on past 16777216 bytes"), std::string::npos) << r.error;
}

// The compact store gives back every field the kind uses, across its
// chunks, with lines that step far, go back or stay, and rare holds.
TEST(ReplayScript, ActionsAreKeptAsTheyWereGiven) {
  // Coordinates at both ends of 16 bits, line steps of 0, 254 and 255, a jump to 70000, a step
  // back to 3, and the largest line and shot index there can be. A store that keeps differences in
  // few bits has to get through all of them.
  std::vector<pc::ReplayAction> given = {
      Act(Kind::kMove, 1, -32768, 32767),
      Act(Kind::kMoveAndPress, 1, 639, 479, Button::kMiddle),
      Act(Kind::kRelease, 1, 0, 0, Button::kMiddle),
      Act(Kind::kPress, 255, 0, 0, Button::kRight),
      Act(Kind::kPress, 255 + 255, 0, 0, Button::kRight),
      Shot(70000, 70000),
      Act(Kind::kMove, 3, 5, 5),
      Shot(2147483647, 4294967295u),
  };
  // Holds are set on two of these actions, one of them at the 32-bit maximum; the others have
  // none.
  given[3].hold_ms = 60000;
  given[6].hold_ms = 2147483647;
  // Enough actions to run over many chunks. Three in a row share a line, and the first goes back
  // from 2147483647 to 2147460000. The highest is 2147466666, so the sum does not overflow.
  for (int i = 0; i < 20000; ++i) {
    // Each seventh action presses the right button. The moves between have the left one, because
    // the store need not give back a button that a move does not use.
    pc::ReplayAction a = Act(i % 7 == 0 ? Kind::kMoveAndPress : Kind::kMove, 2147460000 + i / 3,
                             i % 640, -(i % 480), i % 7 == 0 ? Button::kRight : Button::kLeft);
    // Nineteen of the 20000 get a hold, from 1000 to 19000; for i = 0 the value is 0, which is no
    // hold.
    a.hold_ms = i % 1000 == 0 ? i : 0;
    given.push_back(a);
  }
  pc::ReplayActions actions;
  for (const pc::ReplayAction& a : given) actions.push_back(a);
  ASSERT_EQ(actions.size(), given.size());
  for (size_t i = 0; i < given.size(); ++i) {
    ASSERT_EQ(actions[i], given[i]) << i;
    // The hold can be asked for without the rest of the action, and both ways must agree.
    ASSERT_EQ(actions.hold_ms(i), given[i].hold_ms) << i;
  }
  EXPECT_EQ(actions, given);
  pc::ReplayActions copy = actions;
  EXPECT_EQ(copy, actions);
  // Action 3 had a hold of 60000. Clearing it in the copy has to make the two differ, which shows
  // that comparing looks at holds and that the copy does not share them with the original.
  copy.SetHold(3, 0);
  EXPECT_FALSE(copy == actions);
}

// A script of the limit takes no more memory than its text, counted as the
// bytes the script holds: about six bytes an action, against the nine of
// the shortest move line.
TEST(ReplayScript, AScriptOfTheLimitTakesAboutItsOwnSize) {
  // Four shapes of text that press on the store in different ways: the most actions for the bytes,
  // larger coordinates with a comment between, lines that step by two, and a hold on every second
  // action. The first packs 1864135 actions into the limit; the last gives two actions and one
  // hold for each 21 bytes.
  const std::vector<std::string> lines = {"move 1 1\n", "move 300 200\n#\n", "move 1 1\n\n",
                                          "wait 1\nclick 300 200\n"};
  for (const std::string& line : lines) {
    std::string text;
    // Reserved at once, so that nearly two million small additions do not copy the text again and
    // again as it grows.
    text.reserve(pc::kMaxScriptBytes);
    while (text.size() + line.size() <= pc::kMaxScriptBytes) text += line;
    const pc::ReplayScriptResult r = pc::ParseReplayScript(text, "limit.txt");
    ASSERT_TRUE(r.script) << r.error;
    // A quarter more than the text is allowed. For the shortest move line that leaves about 11
    // bytes an action, and for the wait and click about 26 bytes for two actions and a hold.
    EXPECT_LE(r.script->bytes(), pc::kMaxScriptBytes * 5 / 4)
        << pc::Printable(line) << ": " << r.script->actions.size() << " actions";
  }
}

// Gives each test that loads a file a directory of its own. GoogleTest makes a new object for each
// test and calls TearDown even after a failed ASSERT, so the directory goes away either way.
class ReplayFile : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test_files::FreshDir("replay"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ReplayFile, LoadsAndParsesUnderItsOwnName) {
  const std::string path = (dir_ / "demo.txt").string();
  // The stream is a temporary and is closed at the end of this statement, so the text is on disk
  // before it is loaded.
  std::ofstream(path) << "click 500 15\nclick 370 255 middle\nmove 1 two\n";
  const pc::ReplayScriptResult r = pc::LoadReplayScript(path);
  EXPECT_FALSE(r.script);
  // The path stands in front of the line number as it was given to the loader, just as "s.txt"
  // does for text parsed directly.
  EXPECT_EQ(r.error, path + ":3: expected Y, a whole number from -32768 to 32767, found \"two\"");

  // Opening the file again empties it first, so nothing of the bad script remains.
  std::ofstream(path) << "click 500 15\nclick 370 255\n";
  const pc::ReplayScriptResult good = pc::LoadReplayScript(path);
  ASSERT_TRUE(good.script) << good.error;
  // Two clicks, each a press and a release.
  EXPECT_EQ(good.script->actions.size(), 4u);
  EXPECT_EQ(good.script->file_name, path);
}

TEST_F(ReplayFile, AFileLongerThanTheLimitIsRefusedUnread) {
  const std::string path = (dir_ / "long.txt").string();
  // Written in binary so that each newline stays one byte and the file is exactly as long as the
  // limit.
  std::ofstream(path, std::ios::binary) << std::string(pc::kMaxScriptBytes, '\n');
  const pc::ReplayScriptResult at = pc::LoadReplayScript(path);
  ASSERT_TRUE(at.script) << at.error;  // at the limit it is read (all blank, it holds nothing)
  EXPECT_TRUE(at.script->actions.empty());

  // Makes the file one byte longer without writing the text again. The message then gives the
  // file's full size and no line, unlike the one for a script that passes the limit while it is
  // fed.
  std::filesystem::resize_file(path, pc::kMaxScriptBytes + 1);
  const pc::ReplayScriptResult r = pc::LoadReplayScript(path);
  EXPECT_FALSE(r.script);
  EXPECT_EQ(r.error, path +
                         ": the script holds 16777217 bytes, more than the 16777216 a script "
                         "may hold");
}

TEST_F(ReplayFile, UnreadableFilesAreRefused) {
  const std::string missing = (dir_ / "missing.txt").string();
  const std::string directory = dir_.string();
  // A directory is tried beside a missing file because on Linux it can be opened for reading, and
  // the failure comes with the read.
  for (const std::string& path : {missing, directory}) {
    const pc::ReplayScriptResult r = pc::LoadReplayScript(path);
    EXPECT_FALSE(r.script) << path;
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // error begins with the text. The reason after it is left open, as it differs between the two
    // paths.
    EXPECT_EQ(r.error.rfind(path + ": cannot read the script: ", 0), 0u) << r.error;
  }
}

}  // namespace
