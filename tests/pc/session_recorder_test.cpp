// --record never destroys a lesson: the old file stays until the new
// recording ends in order, and a recording cut short keeps every action.
#include "pc/session_recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include "pc/replay_script.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using pc::Button;
using test_files::Names;
using test_files::Slurp;

constexpr char kOldLesson[] = "# an old lesson\nclick 500 15\nclick 370 255\n";
// Ends in a newline because the expectations append the first action straight to it; the text must
// match the recorder's first line exactly.
constexpr char kHeader[] = "# equipot session: one action per button poll; replay with --replay\n";

// Each test starts with a directory of its own holding just lesson.txt, so a listing of dir_ shows
// whatever a recording left behind.
class Recorder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_files::FreshDir("record");
    lesson_ = dir_ / "lesson.txt";
    std::ofstream(lesson_) << kOldLesson;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A few actions, checking that each is in the file the moment it is taken.
  void RecordSome(pc::SessionRecorder& r) {
    // Asked of the recorder instead of built from lesson_, since for a linked lesson the recording
    // lies beside the link's target.
    const fs::path recording = r.writing_path();
    r.Move(200, 200);
    EXPECT_EQ(Slurp(recording), std::string(kHeader) + "move 200 200\n");
    r.Press(Button::kLeft);
    r.Release(Button::kLeft);
    r.Press(Button::kRight);
    EXPECT_EQ(Slurp(recording),
              std::string(kHeader) + "move 200 200\npress left\nrelease left\npress right\n");
  }

  fs::path dir_, lesson_;
};

TEST_F(Recorder, TheOldLessonStaysUntilTheNewOneEndsInOrder) {
  std::string error;
  auto r = pc::SessionRecorder::Create(lesson_.string(), error);
  ASSERT_TRUE(r) << error;
  // The suffix follows the full name, extension included: lesson.txt gives lesson.txt.recording in
  // the same directory.
  EXPECT_EQ(r->writing_path(), lesson_.string() + ".recording");
  RecordSome(*r);
  EXPECT_EQ(Slurp(lesson_), kOldLesson);
  const os::WriteResult done = r->Finish();
  ASSERT_TRUE(done) << done.error;
  EXPECT_EQ(done.path, lesson_.string());
  EXPECT_EQ(Slurp(lesson_),
            std::string(kHeader) + "move 200 200\npress left\nrelease left\npress right\n");
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"lesson.txt"}));
}

TEST_F(Recorder, HeldLinesGoOutAtAFlushAndAtTheEndInOrder) {
  std::string error;
  auto r = pc::SessionRecorder::Create(lesson_.string(), error);
  ASSERT_TRUE(r) << error;
  // Called after Create, which has already written the header; that is why the file holds the
  // header, not nothing, while the two actions wait.
  r->HoldLines();
  r->Move(1, 2);
  r->Press(pc::Button::kLeft);
  EXPECT_EQ(Slurp(r->writing_path()), std::string(kHeader)) << "held, not yet written";
  r->Flush();
  EXPECT_EQ(Slurp(r->writing_path()), std::string(kHeader) + "move 1 2\npress left\n");
  r->Release(pc::Button::kLeft);
  // No Flush follows the release, so its line can reach the lesson only if Finish writes out what
  // is still held.
  ASSERT_TRUE(r->Finish());
  EXPECT_EQ(Slurp(lesson_), std::string(kHeader) + "move 1 2\npress left\nrelease left\n");
}

TEST_F(Recorder, ASessionThatNeverRanLeavesTheOldLesson) {
  std::string error;
  auto r = pc::SessionRecorder::Create(lesson_.string(), error);
  ASSERT_TRUE(r) << error;
  r->Discard();
  EXPECT_EQ(Slurp(lesson_), kOldLesson);
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"lesson.txt"}));
}

TEST_F(Recorder, AnUnfinishedRecordingIsNeverOverwritten) {
  const fs::path leftover = dir_ / "lesson.txt.recording";
  std::ofstream(leftover) << "# cut short\nclick 1 2\n";
  std::string error;
  // The refusal must come before the leftover is opened for truncation, or its two lines would be
  // gone by the time the error is returned.
  EXPECT_FALSE(pc::SessionRecorder::Create(lesson_.string(), error));
  EXPECT_EQ(error, leftover.string() +
                       " is there already, left by a recording that did not end: replay it, "
                       "rename it or remove it");
  EXPECT_EQ(Slurp(leftover), "# cut short\nclick 1 2\n");
  // Nor followed when planted as a symbolic link.
  fs::remove(leftover);
  std::ofstream(dir_ / "victim") << "precious";
  // The link's target exists, so an open that followed the link could write into victim; Create
  // has to refuse because the name is taken.
  fs::create_symlink(dir_ / "victim", leftover);
  EXPECT_FALSE(pc::SessionRecorder::Create(lesson_.string(), error));
  EXPECT_EQ(Slurp(dir_ / "victim"), "precious");
  EXPECT_EQ(Slurp(lesson_), kOldLesson);
}

TEST_F(Recorder, ALinkedLessonIsRecordedBesideTheFileItNames) {
  fs::create_directories(dir_ / "lessons");
  fs::rename(lesson_, dir_ / "lessons" / "real.txt");
  fs::create_symlink(dir_ / "lessons" / "real.txt", lesson_);
  std::string error;
  auto r = pc::SessionRecorder::Create(lesson_.string(), error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->writing_path(), (dir_ / "lessons" / "real.txt.recording").string());
  RecordSome(*r);
  ASSERT_TRUE(r->Finish());
  // Replacing lesson_ itself would have turned the link into a plain file; the new text must take
  // the place of real.txt instead.
  EXPECT_TRUE(fs::is_symlink(lesson_));
  // sizeof counts the terminating null of the array, hence the minus one.
  EXPECT_EQ(Slurp(lesson_).substr(0, sizeof kHeader - 1), kHeader);
  EXPECT_EQ(Names(dir_ / "lessons"), (std::set<std::string>{"real.txt"}));
}

TEST_F(Recorder, AFifoGetsTheLinesAsTheyCome) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing normally blocks until a reader has it open, so the reader runs on
  // its own thread and is started before Create.
  auto read = std::async(std::launch::async, [&fifo] { return Slurp(fifo); });
  std::string error;
  {
    // The inner block ends the recorder's life before read.get(), so the writing end is closed by
    // then at the latest; the reader sees no end of file before that.
    auto r = pc::SessionRecorder::Create(fifo.string(), error);
    ASSERT_TRUE(r) << error;
    r->Move(3, 4);
    EXPECT_TRUE(r->Finish());
  }
  EXPECT_EQ(read.get(), std::string(kHeader) + "move 3 4\n");
  // Finish must not swap a regular file in for the FIFO.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// Every button is written by its name, and the lines replay as the
// actions recorded.
TEST_F(Recorder, EveryButtonIsWrittenByItsNameAndReplaysAsRecorded) {
  std::string error;
  auto r = pc::SessionRecorder::Create(lesson_.string(), error);
  ASSERT_TRUE(r) << error;
  std::string lines;
  for (const Button b : {Button::kLeft, Button::kRight, Button::kMiddle}) {
    const std::string name(pc::ButtonWord(b));
    r->Press(b);
    r->Release(b);
    // The negative x checks that the sign survives both writing and parsing: for the left button
    // the line is "click -3 479 left".
    r->Click(-3, 479, b);
    lines += "press " + name + "\nrelease " + name + "\nclick -3 479 " + name + "\n";
  }
  ASSERT_TRUE(r->Finish());
  EXPECT_EQ(Slurp(lesson_), kHeader + lines);
  const auto recorded = pc::LoadReplayScript(lesson_.string());
  // Parsed without the header, so equal counts also show that the header line yields no action;
  // three buttons with three lines each make nine.
  const auto written = pc::ParseReplayScript(lines, "lines");
  ASSERT_TRUE(recorded.script && written.script) << recorded.error;
  ASSERT_EQ(recorded.script->actions.size(), written.script->actions.size());
  for (size_t i = 0; i < written.script->actions.size(); ++i) {
    pc::ReplayAction a = recorded.script->actions[i], b = written.script->actions[i];
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_EQ(a.button, b.button) << i;
    EXPECT_EQ(a.x, b.x) << i;
    EXPECT_EQ(a.y, b.y) << i;
  }
}

// A recording whose first line cannot be written is refused before the
// session starts, not found empty when it ends.
TEST_F(Recorder, ARecordingThatCannotBeWrittenIsRefusedAtTheStart) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::string error;
  EXPECT_FALSE(pc::SessionRecorder::Create("/dev/full", error));
  EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
}

// kill -9 in the middle of a session: the old lesson is whole, and the
// recording holds every action taken, as a script that reads.
TEST_F(Recorder, KilledMidSessionEveryActionIsKept) {
  // The child never returns into the test runner: it leaves by _exit or by SIGKILL. Neither runs
  // destructors or flushes stream buffers, so the file holds just what the actions had already
  // handed to the system.
  const pid_t child = ::fork();
  if (child == 0) {
    std::string error;
    auto r = pc::SessionRecorder::Create(lesson_.string(), error);
    if (!r) ::_exit(1);
    r->Move(200, 200);
    r->Press(Button::kLeft);
    r->Release(Button::kLeft);
    r->Move(370, 255);
    r->Press(Button::kLeft);
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child whose Create failed exits with 1 and is caught here, since no signal ended it.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(Slurp(lesson_), kOldLesson);
  const auto replay = pc::LoadReplayScript(lesson_.string() + ".recording");
  ASSERT_TRUE(replay.script) << replay.error;
  ASSERT_EQ(replay.script->actions.size(), 5u);
  // Actions count from 0: move, press, release, move, press, so 3 is the move to 370 255 and 4 the
  // last press.
  EXPECT_EQ(replay.script->actions[3].kind, pc::ReplayAction::Kind::kMove);
  EXPECT_EQ(replay.script->actions[3].x, 370);
  EXPECT_EQ(replay.script->actions[4].kind, pc::ReplayAction::Kind::kPress);
}

}  // namespace
