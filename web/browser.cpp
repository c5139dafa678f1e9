#include "web/browser.h"

#include <emscripten.h>

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "field/build_observer.h"
#include "field/real6.h"
#include "pc/pointer_arrow.h"
#include "pc/presenter.h"
#include "pc/screen_fit.h"
#include "web/page_contract.h"

// The page's side of each call is in page.js, as Module.equipot.*.
// clang-format off
EM_JS(void, equipot_attach, (const uint8_t* pixels, int lesson_limit), {
  Module.equipot.attach(pixels, lesson_limit);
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
EM_JS(int, equipot_take_command, (int* pace, int* lesson, int* scale), {
  return Module.equipot.takeCommand(pace, lesson, scale);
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

// The screen as the page shows it: the fit page.js asks for, the picture
// drawn at device resolution through the fit's mapping, and the arrow drawn
// the same way for the pointer's layer.
struct PageView {
  pc::ScreenFit fit;
  std::array<uint32_t, 16> colours{};  // RGBA as a canvas holds it
  std::vector<uint32_t> picture;       // fit.picture.w x fit.picture.h
  pc::Presenter shown;                 // the screen as the picture has it
  std::vector<uint32_t> arrow;         // the arrow's span
  int32_t drawn[4] = {};               // x, y, w, h of the last drawing
};
PageView g_view;

uint32_t Rgba(const gfx::Rgb& c) {
  return 0xff000000u | uint32_t{c.b} << 16 | uint32_t{c.g} << 8 | uint32_t{c.r};
}

void Drawn(const pc::DeviceRect& r) {
  g_view.drawn[0] = r.x;
  g_view.drawn[1] = r.y;
  g_view.drawn[2] = r.w;
  g_view.drawn[3] = r.h;
}

}  // namespace

void AttachPage(const gfx::Framebuffer& screen, size_t lesson_limit) {
  for (size_t i = 0; i < gfx::kVgaPalette.size(); ++i) {
    g_view.colours[i] = Rgba(gfx::kVgaPalette[i]);
  }
  equipot_attach(screen.pixels.data(), static_cast<int>(lesson_limit));
}

void YieldToPage() { equipot_yield(); }

void WaitForPage(int ms) { equipot_wait(ms); }

double NowMs() { return emscripten_get_now(); }

void TakePointerEvents(std::deque<pc::PointerEvent>& queue) {
  int e[4];
  while (equipot_take_pointer_event(e)) {
    pc::PointerEvent event;
    event.kind = static_cast<pc::PointerEvent::Kind>(e[0]);
    event.x = e[1];
    event.y = e[2];
    event.button = static_cast<pc::Button>(e[3]);
    queue.push_back(event);
  }
}

Command TakeCommand() {
  Command c;
  int pace = 0;
  int lesson = 0;
  int scale = 1;
  c.kind = static_cast<Command::Kind>(equipot_take_command(&pace, &lesson, &scale));
  if (c.kind == Command::Kind::kSavePicture) c.scale = scale;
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

// The fit for a viewport of width x height CSS px at ratio device pixels
// each, with a bar needing `below` CSS px of height under the workbench or
// `beside` of width beside it: FitWord's words.
EMSCRIPTEN_KEEPALIVE const int32_t* equipot_fit(double width, double height, double ratio,
                                                double below, double beside) {
  const pc::ScreenFit fit = pc::FitScreen({width, height, ratio}, {below, beside});
  if (!(fit == web::g_view.fit)) {
    web::g_view.fit = fit;
    web::g_view.picture.assign(
        static_cast<size_t>(fit.picture.w) * static_cast<size_t>(fit.picture.h), 0);
    web::g_view.shown.Invalidate();
  }
  return reinterpret_cast<const int32_t*>(&web::g_view.fit);
}

EMSCRIPTEN_KEEPALIVE int equipot_bar_text_px(double viewport_height) {
  return pc::BarTextPx(viewport_height);
}

// The screen pixel under a pointer at (x, y) CSS px of the viewport, x in
// the low half-word and y in the high one, each offset by kPointOffset.
EMSCRIPTEN_KEEPALIVE int equipot_point_at(double x, double y, double ratio) {
  const pc::ScreenPoint p = pc::ScreenPointAt(web::g_view.fit, ratio, x, y);
  const auto half = [](int v) {
    return std::clamp(v, -web::kPointOffset, web::kPointOffset - 1) + web::kPointOffset;
  };
  return half(p.y) << 16 | half(p.x);
}

// Draws what changed on the screen since the last drawing (all of it after a
// new fit) into the picture, and returns the picture; equipot_drawn() says
// which device pixels, relative to the picture, now differ (w 0 for none).
EMSCRIPTEN_KEEPALIVE const uint32_t* equipot_draw_screen() {
  web::PageView& v = web::g_view;
  const gfx::Framebuffer& screen = gfx::Screen();
  web::Drawn({});
  if (v.fit.picture.empty()) return v.picture.data();
  const pc::ShowChange change = v.shown.Changes(screen, {});
  if (change.screen.empty()) return v.picture.data();
  v.shown.Shown(screen, {});
  const pc::ScreenRect changed = change.screen;
  const pc::PixelTarget target{reinterpret_cast<uint8_t*>(v.picture.data()),
                               static_cast<std::ptrdiff_t>(v.fit.picture.w) * 4, 4, v.fit.picture.x,
                               v.fit.picture.y};
  pc::DeviceRect r = pc::DrawScaled(v.fit, changed, pc::IndexedRows{screen, v.colours}, target);
  r.x -= v.fit.picture.x;
  r.y -= v.fit.picture.y;
  web::Drawn(r);
  return v.picture.data();
}

// Draws the arrow with its hot spot on screen pixel (x, y), clear where it
// shows the screen, and returns it; equipot_drawn() says where it goes, in
// device pixels of the viewport (w 0 where it shows nowhere).
EMSCRIPTEN_KEEPALIVE const uint32_t* equipot_draw_arrow(int x, int y) {
  web::PageView& v = web::g_view;
  const int size = static_cast<int>(pc::kArrow.size());
  const pc::DeviceRect span = pc::DeviceSpan(v.fit, {x, y, x + size, y + size});
  web::Drawn(span);
  if (span.empty()) return v.arrow.data();
  v.arrow.assign(static_cast<size_t>(span.w) * static_cast<size_t>(span.h), 0);
  const auto rows = [x, y](int sy, int x0, int x1, pc::RowPixels& out) {
    const std::string_view row = pc::kArrow[static_cast<size_t>(sy - y)];
    for (int sx = x0; sx < x1; ++sx) {
      const size_t i = static_cast<size_t>(sx - x);
      const char c = i < row.size() ? row[i] : ' ';
      out[static_cast<size_t>(sx)] = c == ' ' ? 0 : c == 'X' ? 0xff000000u : 0xffffffffu;
    }
  };
  pc::DrawScaled(v.fit, {x, y, x + size, y + size}, rows,
                 {reinterpret_cast<uint8_t*>(v.arrow.data()),
                  static_cast<std::ptrdiff_t>(span.w) * 4, 4, span.x, span.y});
  return v.arrow.data();
}

EMSCRIPTEN_KEEPALIVE const int32_t* equipot_drawn() { return web::g_view.drawn; }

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
