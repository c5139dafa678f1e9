#pragma once
// The page around the program (page.js), as the web host's C++ sees it. The
// program's loop runs on the browser's one thread under Asyncify: every wait
// here unwinds the program's stack, hands the thread back to the browser and
// resumes where it left off.

#include <cstdint>
#include <deque>
#include <string>

#include "gfx/graphics.h"
#include "os/ending.h"
#include "pc/live_pointer.h"

namespace web {

// Tells the page where the screen is, and how large a lesson may be.
void AttachPage(const gfx::Framebuffer& screen, size_t lesson_limit);

// Gives the browser one turn (painting, input) and comes back at once.
void YieldToPage();
// Waits until the page has input or a command for the program, at most ms.
void WaitForPage(int ms);
double NowMs();

// Moves the pointer events the page has queued into the queue.
void TakePointerEvents(std::deque<pc::PointerEvent>& queue);

// What the page's bar asks of the program.
struct Command {
  enum class Kind : uint8_t { kNone, kSavePicture, kNewSession };
  Kind kind = Kind::kNone;
  // kNewSession: whether it plays the lesson the page read
  // (lesson_input.h), and the pause before each of its actions.
  bool lesson = false;
  int pace_ms = 0;
  // kSavePicture: device pixels per screen pixel of the picture.
  int scale = 1;
};
Command TakeCommand();

// The screen may have changed: at its next frame the page draws what did.
void ScreenChanged();
// Where the pointer layer draws the arrow. scripted: a lesson moves it, so
// it shows even while the real pointer is away from the screen.
void ShowPointer(int x, int y, bool visible, bool scripted);
// document.body.dataset[key] = value.
void SetPageData(const std::string& key, const std::string& value);
// A line in the page's message area (an empty one leaves it as it is).
void ShowMessage(const std::string& text);
// Offers a file of the page's file system as a download.
void OfferDownload(const std::string& path, const std::string& name, const std::string& mime);
// Keeps a copy of a picture of the page's file system and offers it under
// the screen, to be saved with a click.
void OfferPicture(const std::string& path, const std::string& name);
// A new session has started; recording_path is the file that records it so
// far, the lesson's actions as they are played included ("" when none does).
void SessionStarted(const std::string& recording_path);
// The lesson is used up; the page shows its last screen and says so.
void LessonDone();
// The program has ended for the reason given; the page shows its last
// screen, says why in its language and offers a new session.
// recording_path: where the whole session's recording now is.
void SessionEnded(const std::string& recording_path, os::Ending reason);

}  // namespace web
