// Lessons by link on the desktop: every kind of DEFLATE block zlib makes,
// the faults of a link with their messages, files that hold a link, and the
// link a lesson file makes.
#include "host/lesson_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/lesson_link.h"
#include "tests/host/deflate_streams.h"
#include "tests/support/fifo_feeder.h"
#include "tests/support/test_files.h"

namespace {

using deflate_streams::Deflated;

std::string Data(const std::string& text, int level = 9, int strategy = Z_DEFAULT_STRATEGY) {
  return pc::EncodeBase64Url(Deflated(text, level, strategy));
}

// The type of a stream's first block: 0 stored, 1 fixed Huffman, 2 dynamic.
int FirstBlockType(const std::string& deflated) {
  return (static_cast<unsigned char>(deflated[0]) >> 1) & 3;
}

const std::string kLesson =
    "# a dipole\n"
    "charge 250 200 5\n"
    "charge 390 200 -5\n"
    "wait 500\n"
    "build 3\n"
    "click 300 100\n";

pc::ReplayActions ActionsOf(const std::string& text) {
  const pc::ReplayScriptResult r = pc::ParseReplayScript(text, pc::kLinkName);
  EXPECT_TRUE(r.script) << r.error;
  return r.script ? r.script->actions : pc::ReplayActions{};
}

TEST(LessonSource, EveryKindOfBlockInflatesToTheLesson) {
  // A longer lesson, so that the default strategy makes dynamic blocks.
  std::string long_lesson = kLesson;
  for (int i = 0; i < 40; ++i) long_lesson += "charge " + std::to_string(30 + i * 13) + " 300 1\n";
  struct Case {
    std::string name;
    std::string text;
    int level, strategy, block;
  };
  const std::vector<Case> cases = {
      {"stored", kLesson, 0, Z_DEFAULT_STRATEGY, 0},
      {"fixed Huffman", kLesson, 9, Z_FIXED, 1},
      {"dynamic Huffman", long_lesson, 9, Z_DEFAULT_STRATEGY, 2},
      {"stored, many blocks", std::string(200000, '\n') + kLesson, 0, Z_DEFAULT_STRATEGY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string deflated = Deflated(c.text, c.level, c.strategy);
    EXPECT_EQ(FirstBlockType(deflated), c.block);
    const pc::ReplayScriptResult r = host::InflateLessonData(pc::EncodeBase64Url(deflated), "link");
    ASSERT_TRUE(r.script) << r.error;
    EXPECT_EQ(r.script->actions, ActionsOf(c.text));
    EXPECT_EQ(r.script->file_name, "link");
  }
  // What the program makes inflates back too.
  const std::string made = host::DeflateLesson(long_lesson);
  EXPECT_LT(made.size(), long_lesson.size() / 3);
  const auto r = host::InflateLessonData(pc::EncodeBase64Url(made), "link");
  ASSERT_TRUE(r.script) << r.error;
  EXPECT_EQ(r.script->actions, ActionsOf(long_lesson));
}

TEST(LessonSource, BadLinksAreToldAsBadFilesAre) {
  const std::string zlib_wrapped = [] {
    uLongf size = 256;
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(kLesson.data()), kLesson.size());
    out.resize(size);
    return pc::EncodeBase64Url(out);
  }();
  const std::string full = Deflated(kLesson, 9);
  // Twice the limit of blank lines, cut short: the limit is met long before
  // the cut, and nothing after it is inflated.
  const std::string cut = [] {
    const std::string blank = Deflated(std::string(2 * pc::kMaxScriptBytes, '\n'), 1);
    return blank.substr(0, blank.size() * 3 / 4);
  }();
  // A stream that ends where a piece of the link does (the link is
  // inflated 16383 bytes, 21844 characters, at a time), with more after.
  const std::string one_piece = Deflated(std::string(16378 - 9, '\n') + "move 1 1\n", 0);
  EXPECT_EQ(one_piece.size(), 16383u);
  const std::string not_deflate = "link: the lesson in the link is not raw DEFLATE (RFC 1951): ";
  struct Case {
    std::string link, error;
  };
  const std::vector<Case> cases = {
      {"#lesson=" + Data(kLesson) + "!",
       "link: the lesson in the link is not base64url: \"!\" at character " +
           std::to_string(Data(kLesson).size() + 1) + " is none of A-Z, a-z, 0-9, '-' and '_'"},
      {"#lesson=abcde",
       "link: the lesson in the link is not base64url: its 5 characters leave one over, which no "
       "byte makes"},
      {"#lesson=" + pc::EncodeBase64Url("\xff\xff\xff\xff"), not_deflate + "invalid block type"},
      // A zlib stream's header reads as a stored block with no length check.
      {"#lesson=" + zlib_wrapped, not_deflate + "invalid stored block lengths"},
      {"#lesson=" + pc::EncodeBase64Url(full.substr(0, full.size() / 2)),
       "link: the lesson in the link ends before its DEFLATE stream does"},
      {"#lesson=" + pc::EncodeBase64Url(full + "junk"),
       "link: the lesson in the link goes on after its DEFLATE stream has ended"},
      {"#lesson=" + pc::EncodeBase64Url(one_piece) + "AAAA",
       "link: the lesson in the link goes on after its DEFLATE stream has ended"},
      {"#lesson=" + pc::EncodeBase64Url(cut),
       "link:16777217: the script goes on past 16777216 bytes, the most a script may hold"},
      {"#lesson=" + Data("move 1 1\nmove 1\n"),
       "link:2: expected Y, a whole number from -32768 to 32767, found the end of the line"},
      {"#lesson=" + Data("charge 10 10 1\n"),
       "link:1: a click at (10, 10) places no charge: charges go at x 26..614, y 46..394"},
      {"#lesson=" + Data(std::string(5000, 'x')),
       "link:1: a line longer than 4096 bytes, the most a line may hold"},
      {"#lesson=" + Data(std::string(pc::kMaxScriptBytes, '\n') + "move 1 1\n", 1),
       "link:16777217: the script goes on past 16777216 bytes, the most a script may hold"},
      {"#lesson=" + Data(kLesson) + "&pace=fast",
       "link: expected MS after &pace=, a whole number of milliseconds from 0 to 60000, found "
       "\"fast\""},
  };
  for (const Case& c : cases) {
    const host::LoadedLesson loaded = host::LoadLesson(c.link);
    EXPECT_FALSE(loaded.result.script) << c.link.substr(0, 60);
    EXPECT_EQ(loaded.result.error, c.error) << c.link.substr(0, 60);
  }
}

class LessonFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_.path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  test_files::TempDir dir_{"lesson"};
};

TEST_F(LessonFile, AFileMayHoldALinkAlone) {
  const std::string data = Data(kLesson);
  struct Case {
    std::string text;
    std::optional<int> pace;
    std::string error = {};  // after "PATH"
  };
  const std::vector<Case> cases = {
      {"#lesson=" + data, std::nullopt},
      {"https://school.example/equipot.html#lesson=" + data + "&pace=80\n", 80},
      {"\xEF\xBB\xBF\r\n\n  file:///home/t/equipot.html#lesson=" + data + "  \r\n\n", std::nullopt},
      {"#lesson=" + data + "\n\nmove 1 1\n", std::nullopt,
       ":3: a file holding a link holds nothing else, and this line holds more"},
      {"\n#lesson=" + data + "\n#lesson=" + data, std::nullopt,
       ":3: a file holding a link holds nothing else, and this line holds more"},
      {"#lesson=" + data.substr(1), std::nullopt,
       ": the lesson in the link is not raw DEFLATE (RFC 1951): invalid code lengths set"},
  };
  for (const Case& c : cases) {
    const std::string path = Write("lesson.url", c.text);
    const host::LoadedLesson loaded = host::LoadLesson(path);
    if (!c.error.empty()) {
      EXPECT_FALSE(loaded.result.script) << c.text;
      EXPECT_EQ(loaded.result.error, path + c.error);
      continue;
    }
    ASSERT_TRUE(loaded.result.script) << loaded.result.error;
    EXPECT_EQ(loaded.result.script->actions, ActionsOf(kLesson));
    EXPECT_EQ(loaded.pace_ms, c.pace);
  }
  // A script is a script, a comment that mentions a link included.
  const std::string script = Write("s.txt", "# from equipot.html#lesson=" + data + "\n" + kLesson);
  const host::LoadedLesson loaded = host::LoadLesson(script);
  ASSERT_TRUE(loaded.result.script) << loaded.result.error;
  EXPECT_EQ(loaded.result.script->file_name, script);
  EXPECT_EQ(loaded.result.script->actions.size(), ActionsOf(kLesson).size());
  const std::string bad = Write("bad.txt", "\n\nmove 1 1 1\n");
  EXPECT_EQ(host::LoadLesson(bad).result.error,
            bad + ":3: expected the end of the line after move X Y, found \"1\"");
  const std::string missing = (dir_.path() / "missing.txt").string();
  EXPECT_EQ(host::LoadLesson(missing).result.error,
            missing + ": cannot read the script: No such file or directory");
}

// A file known to be longer than its kind may be is refused unread: a link
// past the longest link, a script past the script limit.
TEST_F(LessonFile, AFileTooLongForItsKindIsRefusedUnread) {
  const std::string link = Write("long.url", "#lesson=AAAA");
  std::filesystem::resize_file(link, pc::kMaxLinkBytes + 1);
  const std::string script = Write("long.txt", std::string(pc::kMaxScriptBytes + 1, '\n'));
  for (const auto& [path, size] :
       {std::pair{link, pc::kMaxLinkBytes + 1}, std::pair{script, pc::kMaxScriptBytes + 1}}) {
    EXPECT_EQ(host::LoadLesson(path).result.error,
              path + ": the script holds " + std::to_string(size) +
                  " bytes, more than the 16777216 a script may hold");
  }
  EXPECT_EQ(host::MakeLessonLink(script).error,
            script + ": the script holds 16777217 bytes, more than the 16777216 a script may hold");
}

// From a FIFO no size is known beforehand: a source without end is read no
// further than the first word, the blank start or the link may go.
TEST_F(LessonFile, ASourceWithoutEndIsReadOnlyToItsLimit) {
  const std::string line = ":1: a line longer than 4096 bytes, the most a line may hold";
  struct Case {
    std::string name, start;
    char fill;
    size_t offered;  // the bytes the source would give before its end
    std::string error;
  };
  const std::vector<Case> cases = {
      {"blank", "", ' ', size_t{4} << 20, line},
      {"one word", "", 'x', size_t{4} << 20, line},
      {"a link", "#lesson=", 'A', 2 * pc::kMaxLinkBytes,
       ": the link goes on past " + std::to_string(pc::kMaxLinkBytes) +
           " bytes, more than a lesson's link may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path fifo = dir_.path() / (c.name + ".fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    size_t given = 0;
    test_support::FifoFeeder feeder(fifo, [&c, &given] {
      std::string piece = given == 0 ? c.start : "";
      piece.resize(std::min<size_t>(65536, c.offered - given), c.fill);
      given += piece.size();
      return piece;
    });
    EXPECT_EQ(host::LoadLesson(fifo.string()).result.error, fifo.string() + c.error);
    // What was read, and at most a pipe's worth besides.
    EXPECT_LT(feeder.Stop(), c.offered - (size_t{1} << 20));
  }
}

TEST_F(LessonFile, TheLinkOfALessonFilePlaysTheLesson) {
  const std::string path = Write("dipole.txt", kLesson);
  const host::MadeLink made = host::MakeLessonLink(path);
  ASSERT_TRUE(made.error.empty()) << made.error;
  ASSERT_TRUE(made.link.starts_with("equipot.html#lesson="));
  EXPECT_EQ(made.link.find_first_of("=&#", 20), std::string::npos) << made.link;
  const host::LoadedLesson loaded = host::LoadLesson(made.link);
  ASSERT_TRUE(loaded.result.script) << loaded.result.error;
  EXPECT_EQ(loaded.result.script->actions, ActionsOf(kLesson));
  EXPECT_EQ(loaded.result.script->final_hold_ms, 0);

  // Only a good lesson makes a link.
  const std::string bad = Write("bad.txt", "charge 300 200 100\n");
  EXPECT_EQ(host::MakeLessonLink(bad).error,
            bad +
                ":1: expected VALUE, a whole number from -99 to 99, found \"100\" (the keypad "
                "takes 2 digits and a sign)");
  EXPECT_TRUE(host::MakeLessonLink(bad).link.empty());
}

}  // namespace
