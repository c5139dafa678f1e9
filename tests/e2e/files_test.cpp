// What the program writes and reads, as a user meets it: pictures go where
// they are asked to without replacing what is not a regular file, paths are
// checked before anything starts, and scripts are read within their limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>

#include "tests/e2e/run_program.h"
#include "tests/support/fifo_feeder.h"
#include "tests/support/png_reader.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::ModeOf;
using test_files::NewFileMode;
using test_files::Slurp;

bool IsPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

using test_support::FifoFeeder;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    script_ = e2e::WriteFile(dir_ + "/demo.txt", "click 500 15\nclick 370 255\n");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_, script_;
};

// Each kind of target, written by --screenshot and by a script's shot (run in
// the target's folder: a shot writes only below it, and only files).
TEST_F(Files, PicturesGoThroughDevicesAndLinksAndReplaceOnlyRegularFiles) {
  struct Case {
    std::string name;
    std::function<fs::path(const fs::path&)> make;  // in an empty folder: the path to write
    std::function<void(const fs::path&, const std::string& fifo_bytes)> check;
  };
  const std::vector<Case> cases = {
      {"absent", [](const fs::path& d) { return d / "new.png"; },
       [](const fs::path& p, const std::string&) {
         EXPECT_TRUE(test_support::ReadPng(p));
         EXPECT_EQ(ModeOf(p) & 0777, NewFileMode());
       }},
      {"regular",
       [](const fs::path& d) {
         e2e::WriteFile((d / "old.png").string(), "an old picture");
         return d / "old.png";
       },
       [](const fs::path& p, const std::string&) { EXPECT_TRUE(test_support::ReadPng(p)); }},
      {"read-only leftover .part",
       [](const fs::path& d) {
         e2e::WriteFile((d / "y.png.part").string(), "leftover");
         fs::permissions(d / "y.png.part", fs::perms::owner_read);
         return d / "y.png";
       },
       [](const fs::path& p, const std::string&) {
         EXPECT_TRUE(test_support::ReadPng(p));
         EXPECT_EQ(ModeOf(p) & 0777, NewFileMode());
         EXPECT_EQ(Slurp(p.string() + ".part"), "leftover");
       }},
      {"symbolic link to a regular file",
       [](const fs::path& d) {
         fs::create_directories(d / "real");
         e2e::WriteFile((d / "real" / "x.png").string(), "old");
         fs::create_symlink(d / "real" / "x.png", d / "x.png");
         return d / "x.png";
       },
       [](const fs::path& p, const std::string&) {
         EXPECT_TRUE(fs::is_symlink(p));
         EXPECT_TRUE(test_support::ReadPng(p.parent_path() / "real" / "x.png"));
       }},
      {"FIFO",
       [](const fs::path& d) {
         EXPECT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
         return d / "fifo";
       },
       [](const fs::path& p, const std::string& bytes) {
         EXPECT_TRUE(fs::is_fifo(p));
         EXPECT_TRUE(IsPng(bytes));
       }},
  };
  for (const bool by_shot : {false, true}) {
    for (const Case& c : cases) {
      if (by_shot && c.name == "FIFO") continue;
      SCOPED_TRACE(c.name + (by_shot ? " (shot)" : " (--screenshot)"));
      const fs::path folder = fs::path(dir_) / "target";
      fs::remove_all(folder);
      fs::create_directories(folder);
      const fs::path path = c.make(folder);
      std::future<std::string> fifo;
      if (fs::is_fifo(path)) fifo = std::async(std::launch::async, [path] { return Slurp(path); });
      const std::vector<std::string> args =
          by_shot ? std::vector<std::string>{"--replay",
                                             e2e::WriteFile(dir_ + "/shot.txt",
                                                            "click 500 15\nshot " +
                                                                path.filename().string() + "\n")}
                  : std::vector<std::string>{"--replay", script_, "--screenshot", path.string()};
      const auto r = e2e::RunEquipot(args, {}, 60, {}, by_shot ? folder.string() : "");
      EXPECT_EQ(r.exit_code, 0) << r.err;
      if (fifo.valid()) {
        // A run that never opened the FIFO leaves its reader waiting for a
        // writer: one opened and closed here ends the read with what came.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
      }
      c.check(path, fifo.valid() ? fifo.get() : "");
      // Nothing but what the case made is left in the folder.
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == path.filename().string() || name == "real" || name == "y.png.part")
            << name;
      }
    }
  }
}

// What a shot's name leads to is checked before anything starts: a device,
// a FIFO, or a symbolic link out of the current folder is refused, and
// nothing is written.
TEST_F(Files, ShotsWriteOnlyPictureFilesBelowTheCurrentFolder) {
  const fs::path folder = fs::path(dir_) / "lesson";
  fs::create_directories(folder / "pictures");
  ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", folder / "null.png");
  e2e::WriteFile(dir_ + "/outside.png", "keep");
  fs::create_symlink(fs::path(dir_) / "outside.png", folder / "out.png");
  fs::create_symlink(fs::path(dir_), folder / "up");
  fs::create_symlink(folder / "pictures", folder / "in");
  const std::string device = "a shot writes a picture file, and this is a device, FIFO or socket";
  const std::string out =
      "a shot is written below the current folder, and a symbolic link takes this out of it";
  struct Case {
    std::string name, why;
  };
  const std::vector<Case> cases = {
      {"fifo.png", device}, {"null.png", device},         {"out.png", out},
      {"up/new.png", out},  {"pictures/../../x.png", ""},  // refused as it is read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script =
        e2e::WriteFile(dir_ + "/shot.txt", "click 500 15\nshot ok.png\nshot " + c.name + "\n");
    const auto r = e2e::RunEquipot({"--replay", script}, {}, 60, {}, folder.string());
    EXPECT_EQ(r.exit_code, 2);
    if (!c.why.empty()) {
      EXPECT_EQ(r.err, "equipot: " + script + ":3: cannot write " + c.name + ": " + c.why + "\n");
    } else {
      EXPECT_NE(r.err.find(":3: a shot is written below the current folder"), std::string::npos)
          << r.err;
    }
    EXPECT_FALSE(fs::exists(folder / "ok.png"));
  }
  EXPECT_EQ(Slurp(dir_ + "/outside.png"), "keep");
  // Through a link that stays below, it is written.
  const std::string script = e2e::WriteFile(dir_ + "/shot.txt", "shot in/a.png\n");
  const auto r = e2e::RunEquipot({"--replay", script}, {}, 60, {}, folder.string());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(test_support::ReadPng(folder / "pictures" / "a.png"));
}

TEST_F(Files, DeviceNodesAreWrittenThroughNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "making device nodes (mknod) needs root";
  const fs::path null_node = fs::path(dir_) / "null", full_node = fs::path(dir_) / "full";
  ASSERT_EQ(::mknod(null_node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(::mknod(full_node.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  const auto to_null = e2e::RunEquipot({"--replay", script_, "--screenshot", null_node.string()});
  EXPECT_EQ(to_null.exit_code, 0) << to_null.err;
  const auto to_full = e2e::RunEquipot({"--replay", script_, "--screenshot", full_node.string()});
  EXPECT_EQ(to_full.exit_code, 2);
  EXPECT_EQ(to_full.err,
            "equipot: cannot write " + full_node.string() + ": No space left on device\n");
  EXPECT_TRUE(S_ISCHR(ModeOf(null_node)));
  EXPECT_TRUE(S_ISCHR(ModeOf(full_node)));
}

// A path that cannot be written is refused before graphics starts, with the
// system's reason; the window of a live session never opens for it.
TEST_F(Files, PathsAreCheckedBeforeAnythingStarts) {
  const std::string missing = dir_ + "/nonexistent/x.png";
  fs::create_directories(dir_ + "/a-folder");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string shot_script =
      e2e::WriteFile(dir_ + "/shots.txt", "click 500 15\nshot ok.png\n\nshot nonexistent/x.png\n");
  const std::vector<Case> cases = {
      // No display at all: before, this ran into the graphics error instead.
      {{"--screenshot", missing},
       "equipot: cannot write " + missing + ": No such file or directory\n"},
      {{"--record", missing}, "equipot: cannot write " + missing + ": No such file or directory\n"},
      {{"--replay", script_, "--screenshot", dir_ + "/a-folder"},
       "equipot: cannot write " + dir_ + "/a-folder: Is a directory\n"},
      {{"--replay", shot_script},
       "equipot: " + shot_script +
           ":4: cannot write nonexistent/x.png: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const auto r =
        e2e::RunEquipot(c.args, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, 60, {}, dir_);
    EXPECT_EQ(r.exit_code, 2) << c.args[0];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "") << "graphics must not start";
  }
  EXPECT_FALSE(fs::exists(dir_ + "/ok.png"));
  EXPECT_FALSE(fs::exists(dir_ + "/nonexistent"));
}

// Scripts from endless or huge sources are refused quickly, with a short,
// printable message.
TEST_F(Files, ScriptsAreReadWithinTheirLimits) {
  struct Case {
    std::string name;
    std::function<std::string()> chunk;  // what the FIFO is fed, over and over
    std::string err_part;
  };
  uint64_t seed = 12345;
  const std::vector<Case> cases = {
      {"zeros", [] { return std::string(65536, '\0'); },
       ":1: a line longer than 4096 bytes, the most a line may hold\n"},
      {"random bytes",
       [&seed] {
         std::string s(65536, ' ');
         for (char& c : s) {
           seed = seed * 6364136223846793005u + 1442695040888963407u;
           c = static_cast<char>(seed >> 56);
         }
         return s;
       },
       ":1: "},
      {"valid lines without end",
       [] {
         std::string s;
         for (int i = 0; i < 4096; ++i) s += "move 100 100\n";
         return s;
       },
       ": the script goes on past 16777216 bytes, the most a script may hold\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path fifo = fs::path(dir_) / "script.fifo";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoFeeder feeder(fifo, c.chunk);
    const auto r = e2e::RunEquipot({"--replay", fifo.string()}, {}, 30);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err.rfind("equipot: " + fifo.string() + ":", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 400u);
    for (const char ch : r.err) {
      EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\n') << r.err;
    }
    EXPECT_TRUE(r.out.empty());
  }
}

TEST_F(Files, SignalsEndTheReadingOfAScript) {
  const fs::path fifo = fs::path(dir_) / "script.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Waiting for a writer that never comes, then for lines that never come.
  for (const bool writer : {false, true}) {
    for (const int signo : {SIGINT, SIGTERM}) {
      std::unique_ptr<FifoFeeder> feeder;
      int once = 0;
      const std::string line = "move 1 1\n";
      if (writer) {
        feeder = std::make_unique<FifoFeeder>(
            fifo, [&once, &line]() -> std::string { return once++ ? "" : line; },
            FifoFeeder::After::kHoldOpen);
      }
      // The signal finds the program asleep, waiting for the writer or for
      // the next line.
      const auto ready = [&feeder, &line](pid_t pid) {
        if (!feeder) return e2e::WaitsOnFifo(pid);
        return feeder->written() == line.size() && e2e::WaitsOnFifo(pid);
      };
      const auto r = e2e::RunEquipot({"--replay", fifo.string()}, {}, 30, {signo, ready});
      EXPECT_EQ(r.exit_code, 128 + signo) << writer << " " << r.err;
      EXPECT_TRUE(r.out.empty());
    }
  }
}

}  // namespace
