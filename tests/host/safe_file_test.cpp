// Files written safely: what is there before a write, and what is there
// after it, for every kind of thing a path can name.
#include "host/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <sstream>

#include "host/picture_file.h"
#include "host/png_file.h"
#include "host/session_recorder.h"
#include "tests/host/test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::ModeOf;
using test_files::Names;
using test_files::Slurp;

void Put(const fs::path& p, const std::string& text, fs::perms perms = fs::perms::unknown) {
  std::ofstream(p, std::ios::binary) << text;
  if (perms != fs::perms::unknown) fs::permissions(p, perms);
}

// Reads a FIFO in the background until its writer closes it.
std::future<std::string> ReadFifo(const fs::path& fifo) {
  return std::async(std::launch::async, [fifo] { return Slurp(fifo); });
}

class SafeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_files::FreshDir("safe");
    fs::create_directories(dir_ / "other");
    old_mask_ = ::umask(027);  // a new file gets 0640
  }
  void TearDown() override {
    ::umask(old_mask_);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  mode_t old_mask_ = 0;
};

// What is at the path before, what a write does to it, and what is there after.
TEST_F(SafeFile, EachKindOfTargetIsWrittenOrRefusedAndNothingElseIsTouched) {
  struct Case {
    std::string name;
    std::function<fs::path()> make;  // returns the path to write
    std::string error;               // "" for a write that succeeds
    std::function<void(const fs::path&, const host::WriteResult&)> check;
  };
  const std::string text = "new contents\n";
  const fs::path d = dir_;
  const std::vector<Case> cases = {
      {"absent", [&] { return d / "new.png"; }, "",
       [&](const fs::path& p, const host::WriteResult& r) {
         EXPECT_EQ(Slurp(p), text);
         EXPECT_EQ(r.path, p.string());
         EXPECT_EQ(ModeOf(p) & 07777, 0640u);  // 0666 & ~umask, not mkstemp's 0600
         EXPECT_EQ(Names(d), (std::set<std::string>{"new.png", "other"}));
       }},
      {"regular, replaced whole",
       [&] {
         Put(d / "old.png", "old contents, longer than the new ones\n", fs::perms::owner_all);
         return d / "old.png";
       },
       "",
       [&](const fs::path& p, const host::WriteResult&) {
         EXPECT_EQ(Slurp(p), text);
         EXPECT_EQ(ModeOf(p) & 07777, 0640u);
         EXPECT_EQ(Names(d), (std::set<std::string>{"old.png", "other"}));
       }},
      {"read-only leftover .part beside it",
       [&] {
         Put(d / "y.png.part", "leftover", fs::perms::owner_read);
         return d / "y.png";
       },
       "",
       [&](const fs::path& p, const host::WriteResult&) {
         EXPECT_EQ(Slurp(p), text);
         EXPECT_EQ(ModeOf(p) & 07777, 0640u);  // not the leftover's read-only mode
         EXPECT_EQ(Slurp(d / "y.png.part"), "leftover");
       }},
      {".part planted as a symbolic link to another file",
       [&] {
         Put(d / "other" / "victim", "precious");
         fs::create_symlink(d / "other" / "victim", d / "z.png.part");
         return d / "z.png";
       },
       "",
       [&](const fs::path& p, const host::WriteResult&) {
         EXPECT_EQ(Slurp(p), text);
         EXPECT_EQ(Slurp(d / "other" / "victim"), "precious");
         EXPECT_TRUE(fs::is_symlink(d / "z.png.part"));
       }},
      {"symbolic link to a regular file elsewhere",
       [&] {
         Put(d / "other" / "real.png", "old");
         fs::create_symlink(d / "other" / "real.png", d / "link.png");
         return d / "link.png";
       },
       "",
       [&](const fs::path& p, const host::WriteResult& r) {
         // The file pointed at is written, in its own folder; the link stays.
         EXPECT_TRUE(fs::is_symlink(p));
         EXPECT_EQ(fs::read_symlink(p), d / "other" / "real.png");
         EXPECT_EQ(Slurp(d / "other" / "real.png"), text);
         EXPECT_EQ(r.path, (d / "other" / "real.png").string());
         EXPECT_EQ(Names(d / "other"), (std::set<std::string>{"real.png"}));
       }},
      {"symbolic link to nothing",
       [&] {
         fs::create_symlink(d / "other" / "gone.png", d / "dangling.png");
         return d / "dangling.png";
       },
       "it is a symbolic link to nothing",
       [&](const fs::path& p, const host::WriteResult&) {
         EXPECT_TRUE(fs::is_symlink(p));
         EXPECT_FALSE(fs::exists(d / "other" / "gone.png"));
       }},
      {"FIFO, written through",
       [&] {
         EXPECT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
         return d / "fifo";
       },
       "",
       [&](const fs::path& p, const host::WriteResult&) {
         EXPECT_TRUE(S_ISFIFO(ModeOf(p)));
         EXPECT_EQ(Names(d), (std::set<std::string>{"fifo", "other"}));
       }},
      {"directory", [&] { return d / "other"; }, "Is a directory",
       [&](const fs::path& p, const host::WriteResult&) { EXPECT_TRUE(fs::is_directory(p)); }},
      {"folder that does not exist", [&] { return d / "nowhere" / "x.png"; },
       "No such file or directory",
       [&](const fs::path&, const host::WriteResult&) { EXPECT_FALSE(fs::exists(d / "nowhere")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "other");
    const fs::path path = c.make();
    EXPECT_EQ(host::CheckWritable(path.string()), c.error);
    std::future<std::string> fifo_read;
    if (fs::is_fifo(path)) fifo_read = ReadFifo(path);
    const host::WriteResult r = host::WriteFileSafely(path.string(), text);
    EXPECT_EQ(r.error, c.error);
    if (fifo_read.valid()) {
      EXPECT_EQ(fifo_read.get(), text);
    }
    c.check(path, r);
  }
}

// Device nodes of a temporary folder, made like /dev/null and /dev/full.
TEST_F(SafeFile, DeviceNodesAreWrittenThroughAndNeverReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "making device nodes (mknod) needs root";
  const fs::path null_node = dir_ / "null", full_node = dir_ / "full";
  ASSERT_EQ(::mknod(null_node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(::mknod(full_node.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  EXPECT_EQ(host::CheckWritable(null_node.string()), "");
  EXPECT_EQ(host::CheckWritable(full_node.string()), "");
  gfx::Framebuffer fb;
  const host::WriteResult to_null = host::WritePng(null_node.string(), fb);
  EXPECT_TRUE(to_null) << to_null.error;
  const host::WriteResult to_full = host::WritePng(full_node.string(), fb);
  EXPECT_EQ(to_full.error, "No space left on device");
  for (const fs::path& node : {null_node, full_node}) {
    EXPECT_TRUE(S_ISCHR(ModeOf(node))) << node;
  }
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"full", "null", "other"}));
}

TEST_F(SafeFile, TheTargetStaysAsItWasUntilTheNewFileIsComplete) {
  const fs::path target = dir_ / "shot.png";
  Put(target, "old picture");
  std::string error;
  {
    auto file = host::SafeFile::Open(target.string(), error);
    ASSERT_TRUE(file) << error;
    EXPECT_TRUE(file->Write("half a new pic"));
    EXPECT_EQ(Slurp(target), "old picture");
    EXPECT_NE(file->writing_path(), target.string());
    EXPECT_EQ(fs::path(file->writing_path()).parent_path(), dir_);
  }  // never committed: the old file stays, the temporary file goes
  EXPECT_EQ(Slurp(target), "old picture");
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"other", "shot.png"}));

  // Two writers at once get two temporary files, neither named after a guess.
  auto a = host::SafeFile::Open(target.string(), error);
  auto b = host::SafeFile::Open(target.string(), error);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->writing_path(), b->writing_path());
  EXPECT_NE(a->writing_path(), target.string() + ".part");
  a->Write("from a");
  b->Write("from b");
  EXPECT_TRUE(a->Commit());
  EXPECT_TRUE(b->Commit());
  EXPECT_EQ(Slurp(target), "from b");
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"other", "shot.png"}));
}

TEST_F(SafeFile, NewPicturesNeverReplaceAFile) {
  gfx::Framebuffer fb;
  const std::time_t t = 1766431800;
  const host::WriteResult first = host::SaveNewPicture(dir_.string(), t, fb);
  ASSERT_TRUE(first) << first.error;
  EXPECT_TRUE(fs::path(first.path).is_absolute());
  EXPECT_EQ(fs::path(first.path).parent_path(), dir_);
  const host::WriteResult second = host::SaveNewPicture(dir_.string(), t, fb);
  ASSERT_TRUE(second);
  EXPECT_NE(first.path, second.path);
  EXPECT_TRUE(host::ReadPng(first.path) && host::ReadPng(second.path));

  // Relative folders come back absolute; a missing one says why.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  const host::WriteResult here = host::SaveNewPicture(".", t + 60, fb);
  fs::current_path(cwd);
  EXPECT_EQ(fs::path(here.path).parent_path(), dir_);
  const host::WriteResult nowhere = host::SaveNewPicture((dir_ / "gone").string(), t, fb);
  EXPECT_EQ(nowhere.error, "No such file or directory");
  EXPECT_EQ(fs::path(nowhere.path).parent_path(), dir_ / "gone");
}

}  // namespace
