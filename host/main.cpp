// equipot: the PC the workbench runs on. Picks the display and the mouse
// (a window with the real mouse, or headless with a replayed script), runs
// the program and turns its ending into the process's exit code.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/charge_glyph.h"
#include "app/program.h"
#include "gfx/graphics.h"
#include "gfx/null_display.h"
#include "host/headless_display.h"
#include "host/help_page.h"
#include "host/lesson_source.h"
#include "host/options.h"
#include "host/picture_file.h"
#include "host/signals.h"
#include "host/window.h"
#include "os/process.h"
#include "os/safe_file.h"
#include "pc/png_file.h"
#include "pc/printable.h"
#include "pc/replay_script.h"
#include "pc/session_mouse.h"
#include "pc/session_recorder.h"
#include "pc/session_run.h"
#include "pc/signal_flag.h"
#include "pointer/int33.h"

namespace {

std::string ExecutableDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// F12 in the window: the screen as a new picture in the pictures directory.
host::PictureOutcome SavePicture() {
  const os::WriteResult saved = host::SaveScreenPicture(gfx::Screen());
  if (saved) return {true, saved.path};
  return {false, "cannot write " + pc::Printable(saved.path) + ": " + saved.error};
}

// F1 in the window: the help page in the desktop's browser, by the program's
// one opener.
host::DesktopOpener& HelpOpener() {
  static host::DesktopOpener opener;
  return opener;
}
std::string OpenHelp(const std::string& path) { return HelpOpener().Start(path); }
std::optional<std::string> HelpEnded() { return HelpOpener().Ended(); }

// A shot writes a picture file below the current folder, whatever the
// folder holds: a script may be a stranger's. The name was checked as the
// script was read; this checks what it names.
std::string ShotPlaceFault(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (fs::exists(st) && !fs::is_regular_file(st) && !fs::is_directory(st)) {
    return "a shot writes a picture file, and this is a device, FIFO or socket";
  }
  const fs::path here = fs::weakly_canonical(fs::current_path(ec), ec);
  const fs::path there = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return {};  // what cannot be resolved, the check of the file itself tells
  for (auto h = here.begin(), t = there.begin(); h != here.end(); ++h, ++t) {
    if (t == there.end() || *h != *t) {
      return "a shot is written below the current folder, and a symbolic link takes this out "
             "of it";
    }
  }
  return {};
}

// A window that could not be had: graphics cannot be started.
class NoWindow : public gfx::NullDisplay {
 public:
  bool Open() override { return false; }
  std::string OpenError() const override { return error; }
  std::string error;
};

// --link FILE: the lesson's link on standard output.
int PrintLink(const std::string& path) {
  const host::MadeLink made = host::MakeLessonLink(path);
  if (made.link.empty()) {
    std::cerr << "equipot: " << made.error << "\n";
    return os::Code(os::ExitCode::kUsage);
  }
  std::cout << made.link << "\n" << std::flush;
  if (std::cout) return 0;
  std::cerr << "equipot: cannot write the link to standard output\n";
  return os::Code(os::ExitCode::kUsage);
}

int Run(const host::Options& options) {
  const char* env = std::getenv("EQUIPOT_RESOURCES");
  const std::string resources = host::ResolveResourceDir(options, env, ExecutableDir());

  // The script, and every file the run will write, are checked before
  // graphics starts: nothing is lost at the end for a path that cannot work.
  std::optional<pc::ReplayScript> script;
  int pace_ms = options.pace_ms;
  if (!options.replay.empty()) {
    host::LoadedLesson loaded = host::LoadLesson(options.replay);
    if (!loaded.result.script) {
      std::cerr << "equipot: " << loaded.result.error << "\n";
      return os::Code(os::ExitCode::kUsage);
    }
    script = std::move(loaded.result.script);
    // --pace, when given, wins over the link's own.
    if (loaded.pace_ms && !options.pace_given) pace_ms = *loaded.pace_ms;
    std::set<std::string> checked;
    for (const pc::ReplayAction& a : script->actions) {
      if (a.kind != pc::ReplayAction::Kind::kShot) continue;
      const std::string& path = script->ShotPath(a);
      if (!checked.insert(path).second) continue;
      std::string why = ShotPlaceFault(path);
      if (why.empty()) why = os::CheckWritable(path);
      if (!why.empty()) {
        std::cerr << "equipot: " << pc::Printable(script->file_name) << ":" << a.line
                  << ": cannot write " << pc::Printable(path) << ": " << why << "\n";
        return os::Code(os::ExitCode::kUsage);
      }
    }
  }
  if (!options.screenshot.empty()) {
    std::string why = pc::PngNameFault(options.screenshot);
    if (why.empty()) why = os::CheckWritable(options.screenshot);
    if (!why.empty()) {
      std::cerr << "equipot: cannot write " << pc::Printable(options.screenshot) << ": " << why
                << "\n";
      return os::Code(os::ExitCode::kUsage);
    }
  }
  std::unique_ptr<pc::SessionRecorder> recorder;
  if (!options.record.empty()) {
    std::string why;
    recorder = pc::SessionRecorder::Create(options.record, why);
    if (!recorder) {
      std::cerr << "equipot: cannot write " << pc::Printable(options.record) << ": " << why << "\n";
      return os::Code(os::ExitCode::kUsage);
    }
  }

  host::HeadlessDisplay headless;
  NoWindow no_window;
  std::unique_ptr<host::Window> window;
  if (!script || options.show) {
    host::WindowRequest request;
    request.scale = options.scale;
    request.fullscreen = options.fullscreen;
    request.shown_lesson = script.has_value();
    request.screen = &gfx::Screen();
    request.palette = gfx::kVgaPalette;
    request.icon = app::ChargeGlyphPicture(app::kIconChargeValue);
    request.exit_if_signalled = pc::ExitIfSignalled;
    request.save_picture = SavePicture;
    request.help = host::FindHelpPage(ExecutableDir());
    request.open_help = OpenHelp;
    request.help_ended = HelpEnded;
    host::LoadedWindow loaded = host::LoadWindow(request, ExecutableDir());
    window = std::move(loaded.window);
    no_window.error = loaded.error;  // said when graphics fails to start
  }
  gfx::Display& display = window                    ? *window
                          : script && !options.show ? static_cast<gfx::Display&>(headless)
                                                    : no_window;
  // A lesson shown in the window keeps its pace and holds its last screen;
  // headless it plays at once and its end ends the run.
  std::optional<pc::Lesson> lesson;
  if (script) {
    lesson = pc::Lesson{std::move(*script), pc::WritePngShot, window ? pace_ms : 0, true,
                        window ? pc::AfterLesson::kHold : pc::AfterLesson::kEnd};
  }
  pc::SessionMouse mouse(window.get(), std::move(lesson));
  if (window) window->ShowPointerOf(&mouse);

  const pc::SessionEnd ran = pc::RunSession(resources, display, mouse, recorder.get());
  // The line on standard output is the program's own; these say what to fix.
  for (const std::string& fault : ran.faults) std::cerr << "equipot: " << fault << "\n";
  int code = ran.end.exit.code;
  auto fail_write = [&code](const std::string& path, const std::string& why) {
    std::cerr << "equipot: cannot write " << pc::Printable(path) << ": " << why << "\n";
    if (code == os::Code(os::ExitCode::kOk)) code = os::Code(os::ExitCode::kUsage);
  };
  if (recorder && !ran.recording) fail_write(options.record, ran.recording.error);
  // The last screen before graphics mode was left.
  if (!options.screenshot.empty() && ran.graphics_started) {
    if (const os::WriteResult r =
            pc::WritePng(options.screenshot, gfx::Screen(), {}, options.screenshot_scale);
        !r) {
      fail_write(options.screenshot, r.error);
    }
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const host::ParsedOptions parsed = host::ParseOptions(args);
  if (!parsed.options) {
    std::cerr << "equipot: " << parsed.error << "\nTry 'equipot --help'.\n";
    return os::Code(os::ExitCode::kUsage);
  }
  if (parsed.options->help) {
    std::cout << host::HelpText(host::FindHelpPage(ExecutableDir()).path);
    return 0;
  }
  if (parsed.options->version) {
    std::cout << "equipot " << EQUIPOT_VERSION << "\n";
    return 0;
  }
  host::InstallSignalHandlers();
  try {
    if (!parsed.options->link.empty()) return PrintLink(parsed.options->link);
    return Run(*parsed.options);
  } catch (const os::ProcessExit& e) {  // a signal while the script was read
    return e.code;
  }
}
