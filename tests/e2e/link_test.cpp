// Lessons by link and in words, as a teacher meets them: --link makes the
// link of a lesson file, --replay plays a link or a file holding one to the
// file's own screen, bad links are refused as bad files are, and a link that
// inflates to a gigabyte stops at the script limit in about its memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/lesson_link.h"
#include "pc/replay_script.h"
#include "tests/e2e/run_program.h"
#include "tests/host/deflate_streams.h"
#include "tests/support/png_reader.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The last screen of --replay LESSON (a file or a link).
  std::optional<gfx::Framebuffer> Screen(const std::string& lesson) {
    const std::string png = dir_ + "/screen-" + std::to_string(++shots_) + ".png";
    const e2e::RunResult r = e2e::RunEquipot({"--replay", lesson, "--screenshot", png});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return test_support::ReadPng(png);
  }

  std::string dir_;
  int shots_ = 0;
};

// A dipole and its lines in words, and the same lesson clicked by hand
// (keypad keys at the centres of their hit areas).
const std::string kWords =
    "# a dipole\n"
    "charge 250 200 5\n"
    "charge 390 200 -5\n"
    "wait 300\n"
    "build 3\n";
const std::string kClicks =
    "click 250 200\nclick 370 150\nclick 261 214\nclick 370 250\n"
    "click 390 200\nclick 370 150\nclick 261 214\nclick 232 262\nclick 370 250\n"
    "click 293 15\nclick 370 150\nclick 288 190\nclick 370 250\n";

TEST_F(Links, ALessonsLinkPlaysToTheScreenOfItsFile) {
  const std::vector<std::string> lessons = {
      kWords,
      kClicks,
      "demo 250\ntask\ndelete 289 151\n",
      "click 500 15\nclick 370 255\nclear\ncharge 320 240 -99\n",
  };
  for (const std::string& lesson : lessons) {
    SCOPED_TRACE(lesson);
    const std::string file = e2e::WriteFile(dir_ + "/lesson.txt", lesson);
    const e2e::RunResult made = e2e::RunEquipot({"--link", file});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(made.err, "");
    ASSERT_TRUE(made.out.starts_with("equipot.html#lesson=")) << made.out;
    ASSERT_EQ(made.out.find('\n'), made.out.size() - 1) << "one line";
    const std::string link = made.out.substr(0, made.out.size() - 1);

    const auto from_file = Screen(file);
    ASSERT_TRUE(from_file);
    // The link as an argument, after an address, and alone in a file.
    const std::string fragment = link.substr(link.find('#'));
    for (const std::string& replay :
         {link, "https://school.example/physics/equipot.html" + fragment + "&pace=50",
          e2e::WriteFile(dir_ + "/lesson.url", "\n  file:///media/stick/" + link + "  \n\n")}) {
      const auto from_link = Screen(replay);
      ASSERT_TRUE(from_link) << replay;
      EXPECT_EQ(from_link->pixels, from_file->pixels) << replay;
    }
  }
  // The words end on the screen of the clicks they stand for.
  const auto words = Screen(e2e::WriteFile(dir_ + "/words.txt", kWords));
  const auto clicks = Screen(e2e::WriteFile(dir_ + "/clicks.txt", kClicks));
  ASSERT_TRUE(words && clicks);
  EXPECT_EQ(words->pixels, clicks->pixels);
}

// The same clear errors as a bad file, before anything starts.
TEST_F(Links, BadLinksAreRefusedBeforeAnythingStarts) {
  const std::string good = pc::EncodeBase64Url(std::string("\x03\x00", 2));  // empty lesson
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--replay", "#lesson=" + good}, ""},
      {{"--replay", "#lesson=a+b"},
       "equipot: link: the lesson in the link is not base64url: \"+\" at character 2 is none of "
       "A-Z, a-z, 0-9, '-' and '_'\n"},
      {{"--replay", "#lesson=" + pc::EncodeBase64Url("move 1 1\n")},
       "equipot: link: the lesson in the link is not raw DEFLATE (RFC 1951): invalid code "
       "lengths set\n"},
      {{"--replay", "#lesson="}, "equipot: link: the link holds no lesson after #lesson=\n"},
      {{"--replay", "equipot.html#lesson=" + good + "&pase=10"},
       "equipot: link: expected &pace=MS or nothing after the lesson in the link, found "
       "\"&pase=10\"\n"},
      {{"--link", dir_ + "/missing.txt"},
       "equipot: " + dir_ + "/missing.txt: cannot read the script: No such file or directory\n"},
      {{"--link", e2e::WriteFile(dir_ + "/bad.txt", "build 1000\n")},
       "equipot: " + dir_ +
           "/bad.txt:1: expected POTENTIAL, a whole number from -999 to 999, found \"1000\" (the "
           "keypad takes 3 digits and a sign)\n"},
      {{"--replay", e2e::WriteFile(dir_ + "/shot.url",
                                   "#lesson=" + pc::EncodeBase64Url(deflate_streams::Deflated(
                                                    "move 1 1\nshot ../up.png\n")))},
       "equipot: link:2: a shot is written below the current folder, and \"../up.png\" goes up "
       "out of it with \"..\"\n"},
  };
  for (const Case& c : cases) {
    const e2e::RunResult r = e2e::RunEquipot(c.args, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.exit_code, c.err.empty() ? 0 : 2) << c.args[1];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "") << "nothing started";
  }
}

TEST_F(Links, AGigabyteBombStopsAtTheLimitInAboutItsMemory) {
  const std::string bomb = deflate_streams::GigabyteBomb();
  EXPECT_LT(bomb.size(), size_t{8} << 20);
  const std::string file = e2e::WriteFile(
      dir_ + "/bomb.url", "https://example.org/equipot.html#lesson=" + pc::EncodeBase64Url(bomb));
  const e2e::RunResult r = e2e::RunEquipot({"--replay", file});
  EXPECT_EQ(r.exit_code, 2);
  // The line where the limit is passed: 16 MiB of 9-byte lines.
  EXPECT_EQ(r.err, "equipot: link:" + std::to_string(pc::kMaxScriptBytes / 9 + 1) +
                       ": the script goes on past 16777216 bytes, the most a script may hold\n");
  EXPECT_EQ(r.out, "");
  // The link itself, the reader's 1.9 million actions (about 6 bytes each) and
  // the program: a few times the limit, nowhere near the gigabyte (a
  // sanitizer's shadow memory takes more; through a launcher, the launcher's
  // memory counts).
  if (std::string(EQUIPOT_LAUNCHER).empty()) {
    EXPECT_LT(r.max_rss_kb, (kSanitized ? 256 : 96) * 1024) << "KiB at most";
  }
}

}  // namespace
