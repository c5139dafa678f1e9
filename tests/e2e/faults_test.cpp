// Runs that meet bad input or are told to stop: a clear message and exit
// code, never a crash or a hang.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "tests/e2e/run_program.h"
#include "tests/support/png_reader.h"

namespace {

namespace fs = std::filesystem;

TEST(Faults, UnreadableOrBadScriptsAreRefusedBeforeGraphics) {
  const std::string dir = e2e::ScratchDir("bad-scripts");
  const std::string bad = e2e::WriteFile(dir + "/bad.txt", "move 1 2\nclick 3 x\n");
  const std::string locked = e2e::WriteFile(dir + "/locked.txt", "move 1 2\n");
  fs::permissions(locked, fs::perms::none);
  struct Case {
    std::string path, expect;
  };
  const Case cases[] = {
      {dir + "/missing.txt", dir + "/missing.txt"},
      {dir, dir},  // a directory
      {bad, bad + ":2:"},
  };
  for (const Case& c : cases) {
    const auto r = e2e::RunEquipot({"--replay", c.path, "--screenshot", dir + "/out.png"});
    EXPECT_EQ(r.exit_code, 2) << c.path;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << "graphics must not start: " << r.out;
    EXPECT_FALSE(fs::exists(dir + "/out.png"));
  }
  if (geteuid() != 0) {  // root reads any file
    const auto r = e2e::RunEquipot({"--replay", locked});
    EXPECT_EQ(r.exit_code, 2);
  }
  fs::remove_all(dir);
}

TEST(Faults, SignalsEndALongReplayInOrder) {
  // Demonstration builds one after another, far more than a run to its end
  // would let the test wait for; the first shot tells that the run is on.
  std::string script = "click 500 15\nclick 370 255\nshot started.png\n";
  for (int i = 0; i < 5000; ++i) script += "click 500 15\nclick 370 255\n";
  for (const int signo : {SIGINT, SIGTERM}) {
    const std::string dir = e2e::ScratchDir("signal-" + std::to_string(signo));
    const std::string path = e2e::WriteFile(dir + "/long.txt", script);
    const std::string png = dir + "/out.png";
    const fs::path started = fs::path(dir) / "started.png";
    const auto r = e2e::RunEquipot({"--replay", path, "--screenshot", png}, {}, 60,
                                   {signo, [&started](pid_t) { return fs::exists(started); }}, dir);
    EXPECT_EQ(r.exit_code, 128 + signo) << r.err;
    // The run ended in order: the last screen was still written.
    EXPECT_TRUE(test_support::ReadPng(png)) << signo;
    fs::remove_all(dir);
  }
}

TEST(Faults, ScreenshotThatCannotBeWrittenIsAnError) {
  const auto r =
      e2e::RunEquipot({"--replay", "/dev/null", "--screenshot", "/nonexistent-dir/out.png"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("/nonexistent-dir/out.png"), std::string::npos);
}

}  // namespace
