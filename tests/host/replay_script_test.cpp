// Replay scripts: what each line becomes, and what a bad line is told.
#include "host/replay_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/test_files.h"

namespace {

using host::Button;
using Kind = host::ReplayAction::Kind;

// Fixes what each line of a replay script is parsed into, the exact message for each kind of bad
// line, and how a script is loaded from disk. The parser tests are tables of text and expected
// result, run through host::ParseReplayScript with the made-up name "s.txt"; the loader tests
// write real files in a scratch directory. Act builds an expected action and gives the fields a
// line does not mention their defaults, so comparing whole actions also catches a stray
// coordinate, button or path.
host::ReplayAction Act(Kind kind, int line, int x = 0, int y = 0, Button b = Button::kLeft,
                       std::string path = {}) {
  host::ReplayAction a;
  a.kind = kind;
  a.line = line;
  a.x = static_cast<int16_t>(x);
  a.y = static_cast<int16_t>(y);
  a.button = b;
  a.path = std::move(path);
  return a;
}

TEST(ReplayScript, GoodLines) {
  struct Case {
    std::string text;
    std::vector<host::ReplayAction> actions;
  };
  // A click yields two actions with the same line number: the press carries the position, the
  // release only the button, its x and y left at 0. Numbers may have a minus and leading zeros, so
  // "-0" is 0 and "007" is 7. In the longest line, "move 1 1" is 8 bytes and the spaces fill the
  // rest, so the limit is met exactly and the newline is not counted. A file name is kept as plain
  // text, shell characters and inner spaces included.
  const std::vector<Case> cases = {
      {"move 10 20", {Act(Kind::kMove, 1, 10, 20)}},
      {"move -32768 32767", {Act(Kind::kMove, 1, -32768, 32767)}},
      {"  move\t-0   007 \t", {Act(Kind::kMove, 1, 0, 7)}},
      {"move 1 2# no space needed", {Act(Kind::kMove, 1, 1, 2)}},
      {"move 1 2\r\n", {Act(Kind::kMove, 1, 1, 2)}},
      {"press left", {Act(Kind::kPress, 1)}},
      {"press right   # a comment", {Act(Kind::kPress, 1, 0, 0, Button::kRight)}},
      {"release middle", {Act(Kind::kRelease, 1, 0, 0, Button::kMiddle)}},
      {"click 370 255", {Act(Kind::kMoveAndPress, 1, 370, 255), Act(Kind::kRelease, 1)}},
      {"click 5 6 right",
       {Act(Kind::kMoveAndPress, 1, 5, 6, Button::kRight),
        Act(Kind::kRelease, 1, 0, 0, Button::kRight)}},
      {"shot out.png", {Act(Kind::kShot, 1, 0, 0, Button::kLeft, "out.png")}},
      {"shot  ../my shots/a b.png  \r",
       {Act(Kind::kShot, 1, 0, 0, Button::kLeft, "../my shots/a b.png")}},
      {"shot x.png # what it shows", {Act(Kind::kShot, 1, 0, 0, Button::kLeft, "x.png")}},
      {"shot $(rm -rf ~);`id`.png",
       {Act(Kind::kShot, 1, 0, 0, Button::kLeft, "$(rm -rf ~);`id`.png")}},
      {"", {}},
      {"\n\n   \n# only talk\n", {}},
      // A byte order mark, as Windows Notepad writes it, opens the file.
      {"\xEF\xBB\xBF"
       "click 500 15\r\n",
       {Act(Kind::kMoveAndPress, 1, 500, 15), Act(Kind::kRelease, 1)}},
      {"\xEF\xBB\xBF", {}},
      // The longest line there may be.
      {"move 1 1" + std::string(host::kMaxLineBytes - 8, ' ') + "\n", {Act(Kind::kMove, 1, 1, 1)}},
      {"# set-up\n\nmove 1 1\n  # wait\nclick 2 3\nshot a.png",
       {Act(Kind::kMove, 3, 1, 1), Act(Kind::kMoveAndPress, 5, 2, 3), Act(Kind::kRelease, 5),
        Act(Kind::kShot, 6, 0, 0, Button::kLeft, "a.png")}},
  };
  for (const Case& c : cases) {
    const host::ReplayScriptResult r = host::ParseReplayScript(c.text, "s.txt");
    // ASSERT, because the lines below read through script, which is empty after a refusal.
    ASSERT_TRUE(r.script) << c.text << ": " << r.error;
    EXPECT_EQ(r.script->actions, c.actions) << c.text;
    EXPECT_EQ(r.script->file_name, "s.txt");
  }
}

TEST(ReplayScript, BadLinesAreRefusedWithFileLineAndWhatWasExpected) {
  // The middle part shared by the coordinate errors. For "move 1" the whole message is "s.txt:1:
  // expected Y, a whole number from -32768 to 32767, found the end of the line".
  const std::string number = ", a whole number from -32768 to 32767, found ";
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"jump 1 2", "s.txt:1: expected move, press, release, click or shot, found \"jump\""},
      {"Move 1 2", "s.txt:1: expected move, press, release, click or shot, found \"Move\""},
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
      // Echoed words are cut short, and what a terminal would not show is escaped.
      {"move " + std::string(1000, '7') + " 1",
       "s.txt:1: expected X" + number + "\"" + std::string(40, '7') + "\"... (1000 bytes)"},
      {"\xff\xfe\x01\x1b[31m",
       "s.txt:1: expected move, press, release, click or shot, found "
       "\"\\xff\\xfe\\x01\\x1b[31m\""},
      {"двигать 1 2", "s.txt:1: expected move, press, release, click or shot, found \"двигать\""},
      {"\xEF\xBB\xBF"
       "jump",
       "s.txt:1: expected move, press, release, click or shot, found \"jump\""},
      // Only the file's first bytes may be a byte order mark.
      {"move 1 1\n\xEF\xBB\xBFmove 2 2",
       "s.txt:2: expected move, press, release, click or shot, "
       "found \"\\xef\\xbb\\xbfmove\""},
      // The limits.
      {std::string(host::kMaxLineBytes + 1, 'x'),
       "s.txt:1: a line longer than 4096 bytes, the most a line may hold"},
      {"move 1 1\n" + std::string(host::kMaxLineBytes + 1, ' ') + "\nmove 2 2",
       "s.txt:2: a line longer than 4096 bytes, the most a line may hold"},
      {std::string(host::kMaxScriptBytes - 9, '\n') + "move 1 1\nmove 2 2\n",
       "s.txt:16777209: the script goes on past 16777216 bytes, the most a script may hold"},
      {"move \x01\x7f\"\\ 2", "s.txt:1: expected X" + number + "\"\\x01\\x7f\\x22\\x5c\""},
      // The line counted is the file's, comments and blank lines included.
      {"# start\n\nmove 1 1\nclick 2 3\r\nmove 1 2 3\nmove 4",
       "s.txt:5: expected the end of the line after move X Y, found \"3\""},
  };
  for (const Case& c : cases) {
    const host::ReplayScriptResult r = host::ParseReplayScript(c.text, "s.txt");
    EXPECT_FALSE(r.script) << c.text;
    // The whole message is compared, so the file name, line number and wording are all fixed.
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

// Gives each test a directory of its own, removed afterwards, so the scripts written by one are
// not there for the next.
class ReplayFile : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test_files::FreshDir("replay"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ReplayFile, LoadsAndParsesUnderItsOwnName) {
  const std::string path = (dir_ / "demo.txt").string();
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // script is loaded.
  std::ofstream(path) << "click 500 15\nclick 370 255 middle\nmove 1 two\n";
  const host::ReplayScriptResult r = host::LoadReplayScript(path);
  EXPECT_FALSE(r.script);
  // The error starts with the path as it was passed, in place of the "s.txt" of the tables.
  EXPECT_EQ(r.error, path + ":3: expected Y, a whole number from -32768 to 32767, found \"two\"");

  // Opening the file again empties it first, so the bad third line is gone.
  std::ofstream(path) << "click 500 15\nclick 370 255\n";
  const host::ReplayScriptResult good = host::LoadReplayScript(path);
  ASSERT_TRUE(good.script) << good.error;
  // Two clicks, each a press and a release, make four actions.
  EXPECT_EQ(good.script->actions.size(), 4u);
  EXPECT_EQ(good.script->file_name, path);
}

TEST_F(ReplayFile, AFileLongerThanTheLimitIsRefusedUnread) {
  const std::string path = (dir_ / "long.txt").string();
  // Binary mode keeps each '\n' a single byte on every platform, so the file's size is exactly the
  // limit.
  std::ofstream(path, std::ios::binary) << std::string(host::kMaxScriptBytes, '\n');
  const host::ReplayScriptResult at = host::LoadReplayScript(path);
  ASSERT_TRUE(at.script) << at.error;  // at the limit it is read (all blank, it holds nothing)
  EXPECT_TRUE(at.script->actions.empty());

  // Grows the file by one zero byte, the smallest step past the limit.
  std::filesystem::resize_file(path, host::kMaxScriptBytes + 1);
  const host::ReplayScriptResult r = host::LoadReplayScript(path);
  EXPECT_FALSE(r.script);
  // This message gives the file's size and no line number, unlike the parser's own "the script
  // goes on past", so the two refusals can be told apart.
  EXPECT_EQ(r.error, path +
                         ": the script holds 16777217 bytes, more than the 16777216 a script "
                         "may hold");
}

TEST_F(ReplayFile, UnreadableFilesAreRefused) {
  const std::string missing = (dir_ / "missing.txt").string();
  const std::string directory = dir_.string();
  // A directory has a name that exists but holds no script to read; it must be refused like a
  // missing file, not taken for an empty script.
  for (const std::string& path : {missing, directory}) {
    const host::ReplayScriptResult r = host::LoadReplayScript(path);
    EXPECT_FALSE(r.script) << path;
    // Only the start of the message is compared, since the reason that follows differs with the
    // cause.
    EXPECT_EQ(r.error.rfind(path + ": cannot read the script: ", 0), 0u) << r.error;
  }
}

}  // namespace
