#include "web/browser.h"

#include <emscripten.h>

#include <array>
#include <string_view>

#include "field/build_observer.h"
#include "field/real6.h"
#include "host/pointer_arrow.h"

// The page's side of each call is in page.js, as Module.equipot.*.
// clang-format off
EM_JS(void, equipot_attach, (const uint8_t* pixels, const uint8_t* palette, const char* arrow,
                             int lesson_limit), {
  Module.equipot.attach(pixels, palette, UTF8ToString(arrow), lesson_limit);
});
EM_JS(void, equipot_yield, (), {
  return Asyncify.handleSleep(function(wakeUp) { Module.equipot.yieldTurn(wakeUp); });
});
EM_JS(void, equipot_wait, (int ms), {
  return Asyncify.handleSleep(function(wakeUp) { Module.equipot.wait(ms, wakeUp); });
});
EM_JS(int, equipot_take_pointer_event, (int* out), {
  return Module.equipot.takePointerEvent(out);
});
EM_JS(int, equipot_take_command, (int* pace, int* lesson), {
  return Module.equipot.takeCommand(pace, lesson);
});
EM_JS(void, equipot_screen_changed, (), {
  Module.equipot.screenChanged();
});
EM_JS(void, equipot_show_pointer, (int x, int y, int visible, int scripted), {
  Module.equipot.showPointer(x, y, visible != 0, scripted != 0);
});
EM_JS(void, equipot_set_data, (const char* key, const char* value), {
  document.body.dataset[UTF8ToString(key)] = UTF8ToString(value);
});
EM_JS(void, equipot_show_message, (const char* text), {
  Module.equipot.showMessage(UTF8ToString(text));
});
EM_JS(void, equipot_offer_download, (const char* path, const char* name, const char* mime), {
  Module.equipot.offerDownload(UTF8ToString(path), UTF8ToString(name), UTF8ToString(mime));
});
EM_JS(void, equipot_offer_picture, (const char* path, const char* name), {
  Module.equipot.offerPicture(UTF8ToString(path), UTF8ToString(name));
});
EM_JS(void, equipot_session_started, (const char* recording_path), {
  Module.equipot.sessionStarted(UTF8ToString(recording_path));
});
EM_JS(void, equipot_lesson_done, (), {
  Module.equipot.lessonDone();
});
EM_JS(void, equipot_session_ended, (const char* recording_path, const char* reason,
                                    const char* russian, const char* english), {
  Module.equipot.sessionEnded(UTF8ToString(recording_path), UTF8ToString(reason),
                              { ru: UTF8ToString(russian), en: UTF8ToString(english) });
});
// clang-format on

namespace web {

namespace {

std::array<uint8_t, 16 * 3> g_palette;

}  // namespace

void AttachPage(const gfx::Framebuffer& screen, size_t lesson_limit) {
  for (size_t i = 0; i < gfx::kVgaPalette.size(); ++i) {
    g_palette[i * 3] = gfx::kVgaPalette[i].r;
    g_palette[i * 3 + 1] = gfx::kVgaPalette[i].g;
    g_palette[i * 3 + 2] = gfx::kVgaPalette[i].b;
  }
  std::string arrow;
  for (const std::string_view row : host::kArrow) arrow.append(row).append("\n");
  equipot_attach(screen.pixels.data(), g_palette.data(), arrow.c_str(),
                 static_cast<int>(lesson_limit));
}

void YieldToPage() { equipot_yield(); }

void WaitForPage(int ms) { equipot_wait(ms); }

double NowMs() { return emscripten_get_now(); }

void TakePointerEvents(std::deque<host::PointerEvent>& queue) {
  int e[4];
  while (equipot_take_pointer_event(e)) {
    host::PointerEvent event;
    event.kind = static_cast<host::PointerEvent::Kind>(e[0]);
    event.x = e[1];
    event.y = e[2];
    event.button = static_cast<host::Button>(e[3]);
    queue.push_back(event);
  }
}

Command TakeCommand() {
  Command c;
  int pace = 0;
  int lesson = 0;
  c.kind = static_cast<Command::Kind>(equipot_take_command(&pace, &lesson));
  if (c.kind == Command::Kind::kNewSession) {
    c.pace_ms = pace;
    c.lesson = lesson != 0;
  }
  return c;
}

void ScreenChanged() { equipot_screen_changed(); }

void ShowPointer(int x, int y, bool visible, bool scripted) {
  equipot_show_pointer(x, y, visible ? 1 : 0, scripted ? 1 : 0);
}

void SetPageData(const std::string& key, const std::string& value) {
  equipot_set_data(key.c_str(), value.c_str());
}

void ShowMessage(const std::string& text) { equipot_show_message(text.c_str()); }

void OfferDownload(const std::string& path, const std::string& name, const std::string& mime) {
  equipot_offer_download(path.c_str(), name.c_str(), mime.c_str());
}

void OfferPicture(const std::string& path, const std::string& name) {
  equipot_offer_picture(path.c_str(), name.c_str());
}

void SessionStarted(const std::string& recording_path) {
  equipot_session_started(recording_path.c_str());
}

void LessonDone() { equipot_lesson_done(); }

void SessionEnded(const std::string& recording_path, os::Ending reason) {
  const os::EndingText& said = os::Describe(reason);
  const std::string name(said.name), russian(said.russian), english(said.english);
  equipot_session_ended(recording_path.c_str(), name.c_str(), russian.c_str(), english.c_str());
}

}  // namespace web

extern "C" {

// For the page's tests only: the running session's next build meets a
// floating-point overflow at its first step, as a store too large for a
// six-byte real would. A new session starts unwatched again.
EMSCRIPTEN_KEEPALIVE void equipot_test_overflow_at_next_build() {
  static const field::BuildObserver overflow{
      .seed = nullptr,
      .step = [](const field::TraceStep&) { field::ThrowFloatingPointOverflow(); },
      .trace_end = nullptr};
  field::SetBuildObserver(&overflow);
}

}  // extern "C"
