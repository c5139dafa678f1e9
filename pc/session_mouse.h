#pragma once
// The mouse driver of every session, whatever the host: a lesson first
// (when there is one), then the real pointer. Each button poll (functions 5
// and 6) first takes one action and then answers, so every press is seen
// once, where the lesson or the student put it, however fast the machine.
// The recorder, when there is one, is a tap on every action taken; pacing
// is a policy of the lesson; the host only does what is its own (MouseHost).
//
// Every ending a host asks for (a closed window, the page's new session)
// and every signal is taken at a button poll, before the poll takes any
// action, and leaves through the one unwind that ends the program
// (os::ExitProcess), so the reaction to every action taken is complete.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "gfx/graphics.h"
#include "os/ending.h"
#include "os/safe_file.h"
#include "pc/live_pointer.h"
#include "pc/mouse_driver.h"
#include "pc/replay_script.h"

namespace pc {

class SessionRecorder;

// Writes the screen for a shot action: PNG files on the desktop, a picture
// offered in the page.
using ShotWriter = os::WriteResult (*)(const std::string& path, const gfx::Framebuffer& screen);

// What a host does for the driver. Every call but Service and EndAsked may
// be left as it is by a host that has nothing to do there.
class MouseHost {
 public:
  virtual ~MouseHost() = default;
  // Called at every driver call: the host's own events (window, keys, the
  // page's commands), and what changed shown when a frame is due. While a
  // lesson plays the real pointer's events are dropped here.
  virtual void Service() = 0;
  // Why the run must end at this button poll, if it must.
  virtual std::optional<os::Ending> EndAsked() = 0;
  // The real pointer's events that came since the last call.
  virtual void TakePointerEvents(std::deque<PointerEvent>& /*queue*/) {}
  // Waits up to ms for any event (for_input: for the real pointer's, or an
  // ending asked), with what changed shown meanwhile.
  virtual void Wait(int /*ms*/, bool /*for_input*/) {}
  // The clock pauses are kept by.
  virtual double NowMs() const { return 0; }
  // How long a live poll that finds nothing waits for the pointer. Any
  // event ends the wait at once; this only sets how often an idle session
  // wakes (a host that must look for signals wakes more often).
  virtual int IdleWaitMs() const { return 100; }
  // The real pointer's action was taken: the program is busy with it.
  virtual void TookAction() {}
  // Back at a poll after the lesson's action n: its reaction is complete.
  virtual void LessonReacted(size_t /*n*/) {}
  // The lesson is used up (its waits after the last action held).
  virtual void LessonDone() {}
  // Function 4 moved the pointer: a real pointer follows.
  virtual void WarpPointer(int /*x*/, int /*y*/) {}
};

// What becomes of a session when its lesson is used up.
enum class AfterLesson : uint8_t {
  kEnd,   // the run ends (a headless replay; any lesson without a host)
  kHold,  // the last screen stays until an ending is asked (a shown lesson)
  kLive,  // the real pointer takes over (the page)
};

struct Lesson {
  ReplayScript script;
  ShotWriter write_shot = nullptr;
  // The pause before each action, ms; the lesson's waits hold too where
  // holds_without_pace or the pace is not 0. No host: no pauses at all.
  int pace_ms = 0;
  bool holds_without_pace = true;
  AfterLesson after = AfterLesson::kEnd;
};

class SessionMouse : public MouseDriver {
 public:
  // host may be null (a headless replay); so may lesson (a live session).
  SessionMouse(MouseHost* host, std::optional<Lesson> lesson);

  void SetRecorder(SessionRecorder* recorder) { recorder_ = recorder; }
  // Writes what was taken and is not written yet (a move and a press whose
  // release has not come when the run ends) and lets go of the recorder.
  void StopRecording();
  // Whether a lesson is playing: it moves the pointer, not the student.
  bool playing_lesson() const { return lesson_ && !lesson_done_; }
  // How many of the lesson's actions have been taken so far.
  size_t actions_taken() const { return next_; }
  // Whether every action of the lesson has been taken.
  bool used_up() const { return !lesson_ || next_ == lesson_->script.actions.size(); }
  // How much longer than the pace the screen is held before the next
  // action, or before the end once the lesson is used up.
  int32_t hold_before_next_ms() const;

 protected:
  void BeforeFunction(pointer::MouseFunction function) override;
  void OnPositionSet() override;
  // A poll found the lesson used up and the run ends (AfterLesson::kEnd).
  [[noreturn]] virtual void OnScriptEnd();

 private:
  void EndIfAsked();
  void Pause(int64_t ms);
  void PlayLesson();
  void Take(const ReplayAction& action);
  [[gnu::noinline]] void TakeShot(const ReplayAction& action);
  // The lesson's action just taken, as the recorder writes the real
  // pointer's; a move and a press in one poll waits for its release, to be
  // written as a click.
  void RecordTaken(const DriverState& before);
  void WritePendingClick(bool released);
  void LivePoll();

  MouseHost* host_;
  std::optional<Lesson> lesson_;
  size_t next_ = 0;
  bool lesson_done_ = false;
  std::deque<PointerEvent> events_;  // the real pointer's, not yet taken
  SessionRecorder* recorder_ = nullptr;
  struct PendingClick {
    int x = 0, y = 0;
    Button button = Button::kLeft;
  };
  std::optional<PendingClick> pending_click_;
};

// A headless replay: the lesson alone, without pauses; used up, the run
// ends with exit code 0.
class ScriptedMouse : public SessionMouse {
 public:
  ScriptedMouse(ReplayScript script, ShotWriter write_shot)
      : SessionMouse(nullptr, Lesson{std::move(script), write_shot}) {}
};

}  // namespace pc
