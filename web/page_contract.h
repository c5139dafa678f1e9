#pragma once
// What the page's JavaScript and the program must agree on, named once: the
// codes of the pointer events and the bar's commands, the fit's words, the
// packing of a mapped pointer position, the screen's and the arrow's size,
// the pace's default and limit, the resources and where they go, the lesson
// states both sides write into document.body.dataset, the name a lesson by
// link goes by. The program uses the values here; tools/make_shared_js
// prints the tables below as the page's module shared.js at build time, so
// that the page has no copy of its own.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/workbench.h"
#include "gfx/bitmap_font.h"
#include "gfx/driver_file.h"
#include "gfx/graphics.h"
#include "gfx/stroke_font.h"
#include "pc/lesson_link.h"
#include "pc/live_pointer.h"
#include "pc/pointer_arrow.h"
#include "pc/replay_script.h"
#include "pc/screen_fit.h"
#include "web/browser.h"

namespace web {

// Where the page puts the resources and where the session is recorded (in
// its ".recording" file until the session ends).
inline constexpr char kResourceDir[] = "/resources";
inline constexpr char kSessionFile[] = "/session.txt";

// The screen pixel under the pointer goes to the page as x + kPointOffset in
// the low half-word and y + kPointOffset in the high one.
inline constexpr int kPointOffset = 32768;

// document.body.dataset: the lesson's state, and how many of its actions
// were played.
inline constexpr char kDataLesson[] = "lesson";
inline constexpr char kDataPlayed[] = "played";
inline constexpr char kLessonLoading[] = "loading";
inline constexpr char kLessonPlaying[] = "playing";
inline constexpr char kLessonDone[] = "done";
inline constexpr char kLessonError[] = "error";

namespace contract {

// A number or a text the page knows by name, one JavaScript object's
// property; a group of them is one object of shared.js.
struct Number {
  std::string_view name;
  int value;
};
struct Text {
  std::string_view name;
  std::string_view value;
};
struct Numbers {
  std::string_view name;
  std::span<const Number> values;
};
struct Texts {
  std::string_view name;
  std::span<const Text> values;
};

template <typename E>
constexpr int Code(E e) {
  return static_cast<int>(e);
}

inline constexpr std::array kFitWords{
    Number{"roomWidth", Code(pc::FitWord::kRoomWidth)},
    Number{"roomHeight", Code(pc::FitWord::kRoomHeight)},
    Number{"pictureX", Code(pc::FitWord::kPictureX)},
    Number{"pictureY", Code(pc::FitWord::kPictureY)},
    Number{"pictureW", Code(pc::FitWord::kPictureW)},
    Number{"pictureH", Code(pc::FitWord::kPictureH)},
    Number{"barX", Code(pc::FitWord::kBarX)},
    Number{"barY", Code(pc::FitWord::kBarY)},
    Number{"barW", Code(pc::FitWord::kBarW)},
    Number{"barH", Code(pc::FitWord::kBarH)},
    Number{"barPlace", Code(pc::FitWord::kBarPlace)},
    Number{"whole", Code(pc::FitWord::kWhole)},
    Number{"share", Code(pc::FitWord::kShare)},
    Number{"count", Code(pc::FitWord::kCount)},
};
inline constexpr std::array kBarPlaces{
    Number{"none", Code(pc::BarPlace::kNone)},
    Number{"below", Code(pc::BarPlace::kBelow)},
    Number{"beside", Code(pc::BarPlace::kBeside)},
};
inline constexpr std::array kEvents{
    Number{"move", Code(pc::PointerEvent::Kind::kMove)},
    Number{"down", Code(pc::PointerEvent::Kind::kDown)},
    Number{"up", Code(pc::PointerEvent::Kind::kUp)},
};
inline constexpr std::array kButtons{
    Number{"left", Code(pc::Button::kLeft)},
    Number{"right", Code(pc::Button::kRight)},
    Number{"middle", Code(pc::Button::kMiddle)},
};
inline constexpr std::array kCommands{
    Number{"none", Code(Command::Kind::kNone)},
    Number{"savePicture", Code(Command::Kind::kSavePicture)},
    Number{"newSession", Code(Command::Kind::kNewSession)},
};
inline constexpr std::array kSizes{
    Number{"screenWidth", gfx::kScreenWidth},
    Number{"screenHeight", gfx::kScreenHeight},
    Number{"arrow", static_cast<int>(pc::kArrow.size())},
    Number{"pointOffset", kPointOffset},
};
inline constexpr std::array kPace{
    Number{"defaultMs", pc::kDefaultPaceMs},
    Number{"mostMs", pc::kMaxPaceMs},
};
inline constexpr std::array kNumbers{
    Numbers{"FIT", kFitWords},   Numbers{"BAR_PLACE", kBarPlaces}, Numbers{"EVENT", kEvents},
    Numbers{"BUTTON", kButtons}, Numbers{"COMMAND", kCommands},    Numbers{"SIZE", kSizes},
    Numbers{"PACE", kPace},
};

inline constexpr std::array kData{
    Text{"lesson", kDataLesson},
    Text{"played", kDataPlayed},
};
inline constexpr std::array kLessonStates{
    Text{"loading", kLessonLoading},
    Text{"playing", kLessonPlaying},
    Text{"done", kLessonDone},
    Text{"error", kLessonError},
};
inline constexpr std::array kPlaces{
    Text{"resources", kResourceDir},
};
// The name a lesson by link goes by in messages.
inline constexpr std::array kNames{
    Text{"link", pc::kLinkName},
};
inline constexpr std::array kTexts{
    Texts{"DATA", kData},
    Texts{"LESSON", kLessonStates},
    Texts{"PLACE", kPlaces},
    Texts{"NAME", kNames},
};

// The files of the resource directory, as the graphics layer and the
// workbench open them: a name and the extension it takes there.
struct ResourceFile {
  std::string_view stem;
  std::string_view extension;
};
inline constexpr std::array kResourceFiles{
    ResourceFile{gfx::kDriverFile, ""},
    ResourceFile{gfx::kBitmapFontFile, ""},
    ResourceFile{app::kCaptionFontName, gfx::kStrokeFontExtension},
};

}  // namespace contract

}  // namespace web
