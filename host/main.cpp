// equipot: the PC the workbench runs on. Picks the display and the mouse
// (a window with the real mouse, or headless with a replayed script), runs
// the program and turns its ending into the process's exit code.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/charge_glyph.h"
#include "app/program.h"
#include "field/real6.h"
#include "gfx/graphics.h"
#include "gfx/null_display.h"
#include "host/headless_display.h"
#include "host/options.h"
#include "host/picture_file.h"
#include "host/png_file.h"
#include "host/replay_script.h"
#include "host/scripted_mouse.h"
#include "host/session_recorder.h"
#include "host/shown_replay.h"
#include "host/signals.h"
#include "host/window.h"
#include "os/process.h"
#include "pointer/int33.h"

namespace {

std::string ExecutableDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// F12 in the window: the screen as a picture in the pictures directory.
host::PictureOutcome SavePicture() {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string dir = host::PicturesDirectory(home ? home : "", config ? config : "");
  std::error_code ec;
  const std::string path =
      std::filesystem::absolute(host::NewPictureName(dir, std::time(nullptr)), ec).string();
  if (host::WritePng(path, gfx::Screen())) return {true, path};
  return {false, "cannot write " + path};
}

// A window that could not be had: graphics cannot be started.
class NoWindow : public gfx::NullDisplay {
 public:
  bool Open() override { return false; }
};

int Run(const host::Options& options) {
  const char* env = std::getenv("EQUIPOT_RESOURCES");
  const std::string resources = host::ResolveResourceDir(options, env, ExecutableDir());

  // A script is checked whole before graphics starts.
  std::optional<host::ReplayScript> script;
  if (!options.replay.empty()) {
    auto loaded = host::LoadReplayScript(options.replay);
    if (!loaded.script) {
      std::cerr << "equipot: " << loaded.error << "\n";
      return os::Code(os::ExitCode::kUsage);
    }
    script = std::move(loaded.script);
  }
  std::unique_ptr<host::SessionRecorder> recorder;
  if (!options.record.empty()) {
    recorder = host::SessionRecorder::Create(options.record);
    if (!recorder) {
      std::cerr << "equipot: cannot write " << options.record << "\n";
      return os::Code(os::ExitCode::kUsage);
    }
  }

  host::HeadlessDisplay headless;
  NoWindow no_window;
  std::unique_ptr<host::Window> window;
  std::unique_ptr<host::ScriptedMouse> scripted;
  if (!script || options.show) {
    host::WindowRequest request;
    request.scale = options.scale;
    request.fullscreen = options.fullscreen;
    request.screen = &gfx::Screen();
    request.palette = gfx::kVgaPalette;
    request.icon = app::ChargeGlyphPicture(app::kIconChargeValue);
    request.exit_if_signalled = host::ExitIfSignalled;
    request.save_picture = SavePicture;
    host::LoadedWindow loaded = host::LoadWindow(request, ExecutableDir());
    window = std::move(loaded.window);
    if (!window) std::cerr << "equipot: graphics could not be started: " << loaded.error << "\n";
    gfx::SetDisplay(window ? static_cast<gfx::Display*>(window.get()) : &no_window);
  } else {
    gfx::SetDisplay(&headless);
  }
  if (script && options.show && window) {
    scripted = std::make_unique<host::ShownReplay>(std::move(*script), *window, options.pace_ms);
    window->ShowPointerOf(scripted.get());
  } else if (script) {
    scripted = std::make_unique<host::ScriptedMouse>(std::move(*script));
  }
  if (scripted) {
    pointer::SetMouseVector(scripted.get());
  } else if (window) {
    window->SetRecorder(recorder.get());
    pointer::SetMouseVector(&window->mouse());
  }

  int code = 0;
  try {
    app::RunProgram(resources);
  } catch (const os::ProcessExit& e) {
    code = e.code;
  } catch (const field::FloatingPointOverflow& e) {
    std::cerr << "equipot: fatal error: " << e.what() << "\n";
    code = os::Code(os::ExitCode::kFloatingPointOverflow);
  }
  const bool graphics_started = !gfx::State().init_failed;
  if (window) window->SetRecorder(nullptr);
  pointer::SetMouseVector(nullptr);
  gfx::SetDisplay(nullptr);

  // The last screen before graphics mode was left.
  if (!options.screenshot.empty() && graphics_started) {
    if (!host::WritePng(options.screenshot, gfx::Screen())) {
      std::cerr << "equipot: cannot write " << options.screenshot << "\n";
      if (code == os::Code(os::ExitCode::kOk)) code = os::Code(os::ExitCode::kUsage);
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
    std::cout << host::HelpText();
    return 0;
  }
  if (parsed.options->version) {
    std::cout << "equipot " << EQUIPOT_VERSION << "\n";
    return 0;
  }
  host::InstallSignalHandlers();
  return Run(*parsed.options);
}
