// Files written safely: what is there before a write, and what is there
// after it, for every kind of thing a path can name.
#include "os/safe_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "host/picture_file.h"
#include "pc/png_file.h"
#include "pc/session_recorder.h"
#include "tests/support/png_reader.h"
#include "tests/support/test_files.h"

namespace {

// What open(2) does first when it is asked for this path (once), so that a
// test can change the path between the check of what it names and the open.
std::string g_open_armed_path;
std::function<void()> g_before_open;

}  // namespace

// open(2) for this test program: the wrapper above, then the C library's.
extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  if (!g_open_armed_path.empty() && g_open_armed_path == path) {
    g_open_armed_path.clear();
    g_before_open();
  }
  using Open = int (*)(const char*, int, ...);
  static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
  return real(path, flags, mode);
}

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
    std::function<void(const fs::path&, const os::WriteResult&)> check;
  };
  const std::string text = "new contents\n";
  const fs::path d = dir_;
  const std::vector<Case> cases = {
      {"absent", [&] { return d / "new.png"; }, "",
       [&](const fs::path& p, const os::WriteResult& r) {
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
       [&](const fs::path& p, const os::WriteResult&) {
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
       [&](const fs::path& p, const os::WriteResult&) {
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
       [&](const fs::path& p, const os::WriteResult&) {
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
       [&](const fs::path& p, const os::WriteResult& r) {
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
       [&](const fs::path& p, const os::WriteResult&) {
         EXPECT_TRUE(fs::is_symlink(p));
         EXPECT_FALSE(fs::exists(d / "other" / "gone.png"));
       }},
      {"FIFO, written through",
       [&] {
         EXPECT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
         return d / "fifo";
       },
       "",
       [&](const fs::path& p, const os::WriteResult&) {
         EXPECT_TRUE(S_ISFIFO(ModeOf(p)));
         EXPECT_EQ(Names(d), (std::set<std::string>{"fifo", "other"}));
       }},
      {"directory", [&] { return d / "other"; }, "Is a directory",
       [&](const fs::path& p, const os::WriteResult&) { EXPECT_TRUE(fs::is_directory(p)); }},
      {"folder that does not exist", [&] { return d / "nowhere" / "x.png"; },
       "No such file or directory",
       [&](const fs::path&, const os::WriteResult&) { EXPECT_FALSE(fs::exists(d / "nowhere")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "other");
    const fs::path path = c.make();
    EXPECT_EQ(os::CheckWritable(path.string()), c.error);
    std::future<std::string> fifo_read;
    if (fs::is_fifo(path)) fifo_read = ReadFifo(path);
    const os::WriteResult r = os::WriteFileSafely(path.string(), text);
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
  EXPECT_EQ(os::CheckWritable(null_node.string()), "");
  EXPECT_EQ(os::CheckWritable(full_node.string()), "");
  gfx::Framebuffer fb;
  const os::WriteResult to_null = pc::WritePng(null_node.string(), fb);
  EXPECT_TRUE(to_null) << to_null.error;
  const os::WriteResult to_full = pc::WritePng(full_node.string(), fb);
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
    auto file = os::SafeFile::Open(target.string(), error);
    ASSERT_TRUE(file) << error;
    EXPECT_TRUE(file->Write("half a new pic"));
    EXPECT_EQ(Slurp(target), "old picture");
    EXPECT_NE(file->writing_path(), target.string());
    EXPECT_EQ(fs::path(file->writing_path()).parent_path(), dir_);
  }  // never committed: the old file stays, the temporary file goes
  EXPECT_EQ(Slurp(target), "old picture");
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"other", "shot.png"}));

  // Two writers at once get two temporary files, neither named after a guess.
  auto a = os::SafeFile::Open(target.string(), error);
  auto b = os::SafeFile::Open(target.string(), error);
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

// A file written so has the mode any new file gets under the user's mask,
// so that a picture in a shared folder is as writable as the folder's others.
TEST_F(SafeFile, ANewFileTakesTheModeTheMaskLeaves) {
  for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
    const fs::path target = dir_ / ("mask" + std::to_string(mask) + ".png");
    const mode_t before = ::umask(mask);
    const os::WriteResult written = os::WriteFileSafely(target.string(), "picture");
    ::umask(before);
    ASSERT_TRUE(written) << written.error;
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "mask " << std::oct << mask;
  }
}

TEST_F(SafeFile, NewPicturesNeverReplaceAFile) {
  gfx::Framebuffer fb;
  const std::time_t t = 1766431800;
  const os::WriteResult first = host::SaveNewPicture(dir_.string(), t, fb);
  ASSERT_TRUE(first) << first.error;
  EXPECT_TRUE(fs::path(first.path).is_absolute());
  EXPECT_EQ(fs::path(first.path).parent_path(), dir_);
  const os::WriteResult second = host::SaveNewPicture(dir_.string(), t, fb);
  ASSERT_TRUE(second);
  EXPECT_NE(first.path, second.path);
  EXPECT_TRUE(test_support::ReadPng(first.path) && test_support::ReadPng(second.path));

  // Relative folders come back absolute; a missing one says why.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  const os::WriteResult here = host::SaveNewPicture(".", t + 60, fb);
  fs::current_path(cwd);
  EXPECT_EQ(fs::path(here.path).parent_path(), dir_);
  const os::WriteResult nowhere = host::SaveNewPicture((dir_ / "gone").string(), t, fb);
  EXPECT_EQ(nowhere.error, "No such file or directory");
  EXPECT_EQ(fs::path(nowhere.path).parent_path(), dir_ / "gone");
}

// Each check of what a path names, where it sits: each case is refused (or
// taken) by that check, not by an earlier one, and would pass it without.
TEST_F(SafeFile, WhatAPathNamesIsFoundBeforeAnythingIsMade) {
  struct Case {
    std::string name;
    std::function<std::string()> make;  // returns the path
    std::string error;                  // "" when it can be written
    std::string target;                 // then where it goes
    bool direct = false;
  };
  const fs::path d = dir_;
  const std::vector<Case> cases = {
      {"an empty path", [] { return std::string(); }, "No such file or directory", "", false},
      // lstat fails for a reason other than absence: no new file is assumed.
      {"a file taken for a folder",
       [&] {
         Put(d / "plain", "x");
         return (d / "plain" / "x.png").string();
       },
       "Not a directory", "", false},
      // stat through a link fails for a reason other than a missing target.
      {"links that go round",
       [&] {
         fs::create_symlink(d / "b.png", d / "a.png");
         fs::create_symlink(d / "a.png", d / "b.png");
         return (d / "a.png").string();
       },
       "Too many levels of symbolic links", "", false},
      {"a link to a folder",
       [&] {
         fs::create_symlink(d / "other", d / "folder.png");
         return (d / "folder.png").string();
       },
       "Is a directory", "", false},
      {"a socket",
       [&] {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         const std::string path = (d / "socket").string();
         std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
         ::close(fd);
         return path;
       },
       "it is not a file, device or FIFO", "", false},
      // What a link points at decides, not the link itself.
      {"a link to a FIFO",
       [&] {
         EXPECT_EQ(::mkfifo((d / "other" / "fifo").c_str(), 0600), 0);
         fs::create_symlink(d / "other" / "fifo", d / "to-fifo");
         return (d / "to-fifo").string();
       },
       "", (d / "to-fifo").string(), true},
      // After a link, ".." is where the link went, so it is kept.
      {"a folder link, then ..",
       [&] {
         fs::create_directories(d / "other" / "deep");
         fs::create_symlink(d / "other" / "deep", d / "in");
         return (d / "in" / ".." / "x.png").string();
       },
       "", (d / "in" / ".." / "x.png").string(), false},
      // Without "..", the name is made plain.
      {"a path with .", [&] { return (d / "." / "other" / "." / "y.png").string(); }, "",
       (d / "other" / "y.png").string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "other");
    const std::string path = c.make();
    const std::set<std::string> before = Names(dir_);
    std::string error;
    const auto target = os::FindWriteTarget(path, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(target.has_value(), c.error.empty());
    if (target) {
      EXPECT_EQ(target->path, c.target);
      EXPECT_EQ(target->direct, c.direct);
    }
    EXPECT_EQ(Names(dir_), before);  // nothing made
  }
  // Written where the system puts the name: beside deep/, not in dir_.
  fs::remove_all(dir_);
  fs::create_directories(dir_ / "other" / "deep");
  fs::create_symlink(dir_ / "other" / "deep", dir_ / "in");
  ASSERT_TRUE(os::WriteFileSafely((dir_ / "in" / ".." / "x.png").string(), "x"));
  EXPECT_EQ(Slurp(dir_ / "other" / "x.png"), "x");
  EXPECT_FALSE(fs::exists(dir_ / "x.png"));
  // A link to a FIFO is written through; it stays a link.
  ASSERT_EQ(::mkfifo((dir_ / "other" / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "other" / "fifo", dir_ / "to-fifo");
  std::future<std::string> read = ReadFifo(dir_ / "other" / "fifo");
  EXPECT_TRUE(os::WriteFileSafely((dir_ / "to-fifo").string(), "through"));
  EXPECT_EQ(read.get(), "through");
  EXPECT_TRUE(fs::is_symlink(dir_ / "to-fifo"));
}

// The temporary file's name is cut so that it fits where the target's does.
TEST_F(SafeFile, ANameAsLongAsTheSystemAllowsIsWritten) {
  const fs::path target = dir_ / std::string(255, 'n');
  const os::WriteResult r = os::WriteFileSafely(target.string(), "long");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(Slurp(target), "long");
  EXPECT_EQ(Names(dir_), (std::set<std::string>{std::string(255, 'n'), "other"}));
}

// Found to be a device, then opened: if it is a regular file by then, it is
// not written through.
TEST_F(SafeFile, APathThatChangesWhileItIsOpenedIsRefused) {
  const fs::path path = dir_ / "out.png";
  fs::create_symlink("/dev/null", path);
  Put(dir_ / "other" / "swap", "precious");
  g_open_armed_path = path.string();
  g_before_open = [&] { fs::rename(dir_ / "other" / "swap", path); };
  std::string error;
  const auto file = os::SafeFile::Open(path.string(), error);
  EXPECT_FALSE(file);
  EXPECT_EQ(error, "it changed while it was being opened");
  EXPECT_TRUE(g_open_armed_path.empty()) << "the path was never opened";
  EXPECT_EQ(Slurp(path), "precious");
}

// Made beside the target, then renamed over it: only over a regular file,
// and, for a name that must be new, over nothing.
TEST_F(SafeFile, WhatCameToTheNameMeanwhileIsNotReplaced) {
  const fs::path target = dir_ / "shot.png";
  std::string error;
  auto file = os::SafeFile::Open(target.string(), error);
  ASSERT_TRUE(file) << error;
  file->Write("new");
  ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
  EXPECT_EQ(file->Commit().error, "it is no longer a regular file");
  EXPECT_TRUE(fs::is_fifo(target));
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"other", "shot.png"}));
  fs::remove(target);

  os::SafeFileOptions fresh;
  fresh.replace = false;
  file = os::SafeFile::Open(target.string(), error, fresh);
  ASSERT_TRUE(file) << error;
  file->Write("new");
  Put(target, "came meanwhile");
  EXPECT_EQ(file->Commit().error, "File exists");
  EXPECT_EQ(Slurp(target), "came meanwhile");
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"other", "shot.png"}));

  // Committed once, a file takes no more.
  fs::remove(target);
  file = os::SafeFile::Open(target.string(), error);
  ASSERT_TRUE(file) << error;
  EXPECT_TRUE(file->Write("once"));
  EXPECT_TRUE(file->Commit());
  EXPECT_FALSE(file->Write("twice"));
  EXPECT_EQ(file->error(), "Bad file descriptor");
  EXPECT_EQ(file->Commit().error, "Bad file descriptor");
  EXPECT_EQ(Slurp(target), "once");
}

// A file that could not be written whole never takes the target's place.
TEST_F(SafeFile, AFailedWriteIsNeverCommitted) {
  const fs::path target = dir_ / "shot.png";
  Put(target, "old picture");
  std::string error;
  auto file = os::SafeFile::Open(target.string(), error);
  ASSERT_TRUE(file) << error;
  // A file size limit makes the write fail part way (EFBIG, not SIGXFSZ).
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = file->Write(std::string(10000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(file->error(), "File too large");
  EXPECT_FALSE(file->Write("more"));
  EXPECT_EQ(file->Commit().error, "File too large");
  EXPECT_EQ(Slurp(target), "old picture");
  file.reset();  // and the temporary file goes with it
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"other", "shot.png"}));
}

// A file kept under the target's name plus a suffix (a recording) is made
// only where nothing is: neither a leftover nor a planted link is used.
TEST_F(SafeFile, AKeptFileIsMadeOnlyWhereNothingIs) {
  os::SafeFileOptions kept;
  kept.kept_suffix = ".recording";
  const fs::path target = dir_ / "lesson.txt";
  Put(dir_ / "lesson.txt.recording", "unfinished");
  fs::create_symlink(dir_ / "other" / "victim", dir_ / "planted.txt.recording");
  std::string error;
  EXPECT_FALSE(os::SafeFile::Open(target.string(), error, kept));
  EXPECT_EQ(error, target.string() + ".recording is there already");
  EXPECT_EQ(Slurp(dir_ / "lesson.txt.recording"), "unfinished");
  EXPECT_FALSE(os::SafeFile::Open((dir_ / "planted.txt").string(), error, kept));
  EXPECT_FALSE(fs::exists(dir_ / "other" / "victim"));
  // Never committed, what was written stays.
  {
    auto file = os::SafeFile::Open((dir_ / "new.txt").string(), error, kept);
    ASSERT_TRUE(file) << error;
    file->Write("kept");
  }
  EXPECT_EQ(Slurp(dir_ / "new.txt.recording"), "kept");
}

// A write to a FIFO whose reader takes nothing blocks; a signal ends it
// with an error rather than the write going on after it.
TEST_F(SafeFile, ASignalEndsAWriteNobodyReads) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct sigaction quiet {
  }, old{};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);  // no SA_RESTART
  ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &old), 0);
  std::atomic<bool> done{false};
  std::atomic<pthread_t> writer{};
  std::string error;
  std::thread write([&] {
    writer = ::pthread_self();
    std::string open_error;
    auto file = os::SafeFile::Open(fifo.string(), open_error);
    if (file) file->Write(std::string(1 << 20, 'x'));  // more than a pipe holds
    error = file ? file->error() : open_error;
    done = true;
  });
  const int reader = ::open(fifo.c_str(), O_RDONLY);  // never read
  ASSERT_GE(reader, 0);
  // Until the write gives up; a signal before it blocks only wakes nothing.
  while (!done) {
    ::pthread_kill(writer.load(), SIGUSR1);
    std::this_thread::yield();
  }
  write.join();
  ::close(reader);
  ::sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(error, "Interrupted system call");
}

// Refused by the system: these need a user the permissions hold for (as
// root tests/as_user.sh runs them as nobody).
TEST_F(SafeFile, WithoutPermissionNothingIsMade) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anything: run as a user (tests/as_user.sh)";
  // A device or FIFO not writable: checked up front.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0400), 0);
  EXPECT_EQ(os::CheckWritable((dir_ / "fifo").string()), "Permission denied");
  // A folder that takes no new file: nor a temporary one.
  const fs::path inside = dir_ / "other" / "x.png";
  Put(inside, "old");
  fs::permissions(dir_ / "other", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(os::CheckWritable(inside.string()), "Permission denied");
  EXPECT_EQ(os::WriteFileSafely(inside.string(), "new").error, "Permission denied");
  EXPECT_EQ(Slurp(inside), "old");
  EXPECT_EQ(Names(dir_ / "other"), (std::set<std::string>{"x.png"}));
  fs::permissions(dir_ / "other", fs::perms::owner_all);
}

}  // namespace
