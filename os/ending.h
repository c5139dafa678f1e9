#pragma once
// How the program ended: one list of every ending, each with its exit code,
// its name for machines (the page's dataset.reason) and a sentence for the
// person at the screen in Russian and in English, UTF-8.

#include <array>
#include <cstdint>
#include <string_view>

namespace os {

// The exit codes the process can end with.
enum class ExitCode : int {
  kOk = 0,                     // the exit button, the charge limit, a closed window, a replay's end
  kGraphicsFailed = 1,         // graphics could not be started
  kUsage = 2,                  // a bad command line or script, a file that cannot be written
  kFloatingPointOverflow = 3,  // a store too large for a six-byte real
  kDisplayLost = 4,            // the window system went away under a running window
};
// A signal ends the process with this plus the signal's number.
constexpr int kSignalExitBase = 128;

constexpr int Code(ExitCode code) { return static_cast<int>(code); }

// Every way a run of the program ends.
enum class Ending : uint8_t {
  kExitButton,      // the student pressed the exit button
  kChargeLimit,     // the nineteenth charge was confirmed
  kOverflow,        // a fatal floating-point overflow
  kReplayEnd,       // a replayed lesson was used up
  kWindowClosed,    // the window was closed
  kSignal,          // SIGHUP, SIGINT or SIGTERM
  kDisplayLost,     // the window system went away
  kGraphicsFailed,  // graphics could not be started
  kShotFailed,      // a lesson's picture could not be written
  kRestart,         // the page started a new session in place of this one
};

struct EndingText {
  Ending ending;
  std::string_view name;  // lower case words joined by '-'
  int code;               // the exit code; a signal's is kSignalExitBase plus its number
  std::string_view russian;
  std::string_view english;
};

inline constexpr std::array<EndingText, 10> kEndings{{
    {Ending::kExitButton, "exit-button", Code(ExitCode::kOk),
     "Программа завершена кнопкой «выход».", "The program was ended with its exit button."},
    {Ending::kChargeLimit, "charge-limit", Code(ExitCode::kOk),
     "Программа завершена: поставлен девятнадцатый заряд (программа работает не более чем с "
     "восемнадцатью).",
     "The program ended: the nineteenth charge was placed (it works with eighteen at most)."},
    {Ending::kOverflow, "overflow", Code(ExitCode::kFloatingPointOverflow),
     "Программа остановлена: переполнение при вычислениях с плавающей точкой.",
     "The program stopped: a floating-point overflow in its calculation."},
    {Ending::kReplayEnd, "replay-end", Code(ExitCode::kOk), "Урок проигран до конца.",
     "The lesson has been played to its end."},
    {Ending::kWindowClosed, "window-closed", Code(ExitCode::kOk), "Окно программы закрыто.",
     "The program's window was closed."},
    {Ending::kSignal, "signal", kSignalExitBase, "Программа остановлена сигналом.",
     "The program was stopped by a signal."},
    {Ending::kDisplayLost, "display-lost", Code(ExitCode::kDisplayLost),
     "Программа остановлена: потеряна связь с дисплеем.",
     "The program stopped: the connection to the display was lost."},
    {Ending::kGraphicsFailed, "graphics-failed", Code(ExitCode::kGraphicsFailed),
     "Графический режим не удалось включить.", "Graphics could not be started."},
    {Ending::kShotFailed, "shot-failed", Code(ExitCode::kUsage),
     "Программа остановлена: снимок экрана, который просит урок, не удалось записать.",
     "The program stopped: a picture the lesson asks for could not be written."},
    {Ending::kRestart, "restart", Code(ExitCode::kOk), "Начат новый сеанс.",
     "A new session was started."},
}};

// The texts are UTF-8 whatever the compiler's default character set.
static_assert(std::string_view("ё").size() == 2 && static_cast<unsigned char>("ё"[0]) == 0xD1);

constexpr bool EveryEndingListedOnceInOrder() {
  for (size_t i = 0; i < kEndings.size(); ++i) {
    if (static_cast<size_t>(kEndings[i].ending) != i) return false;
  }
  return true;
}
static_assert(EveryEndingListedOnceInOrder() &&
              kEndings.size() == static_cast<size_t>(Ending::kRestart) + 1);

// The entry of an ending.
constexpr const EndingText& Describe(Ending ending) {
  return kEndings[static_cast<size_t>(ending)];
}

}  // namespace os
