/*
 * Keeps two pieces of global state that the page fills through the exported functions: the lesson
 * being read and the last link opened. A lesson goes begin, then feed for each filled chunk, until
 * TakeReadLesson finishes the reader or abandon drops it. A link is opened, its parts are fetched
 * one by one, and close clears them.
 */
#include "web/lesson_input.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "pc/lesson_link.h"

namespace web {

namespace {

// The page hands a lesson over in pieces of this size.
constexpr int kChunkBytes = 64 * 1024;

// There is one chunk buffer, so each piece must be fed before the page writes the next over it.
struct PageLesson {
  std::unique_ptr<pc::ScriptReader> reader;  // the lesson being read
  bool stopped = false;                      // the reader refused more
  std::array<char, kChunkBytes> chunk{};
};
PageLesson g_lesson;

struct PageLink {
  std::string data;  // the DEFLATE stream
  int pace_ms = -1;  // -1: the link gives none
  std::string error;
};
PageLink g_link;

}  // namespace

std::optional<pc::ReplayScriptResult> TakeReadLesson() {
  if (!g_lesson.reader) return std::nullopt;
  // Finish comes before the reset that destroys the reader; with the reader gone, a second call
  // returns nullopt.
  pc::ReplayScriptResult result = g_lesson.reader->Finish();
  g_lesson.reader.reset();
  return result;
}

}  // namespace web

extern "C" {

EMSCRIPTEN_KEEPALIVE char* equipot_lesson_begin(const char* name) {
  web::g_lesson.reader = std::make_unique<pc::ScriptReader>(name);
  web::g_lesson.stopped = false;
  return web::g_lesson.chunk.data();
}

EMSCRIPTEN_KEEPALIVE int equipot_lesson_chunk() { return web::kChunkBytes; }

EMSCRIPTEN_KEEPALIVE int equipot_lesson_feed(int n) {
  web::PageLesson& l = web::g_lesson;
  // Also 0 when no lesson is open or n does not fit the buffer; stopped then stays as it was.
  if (!l.reader || l.stopped || n < 0 || n > web::kChunkBytes) return 0;
  l.stopped = !l.reader->Feed(std::string_view(l.chunk.data(), static_cast<size_t>(n)));
  return l.stopped ? 0 : 1;
}

EMSCRIPTEN_KEEPALIVE void equipot_lesson_abandon() { web::g_lesson.reader.reset(); }

EMSCRIPTEN_KEEPALIVE int equipot_link_open(const char* text) {
  web::PageLink& l = web::g_link;
  // Clears the previous link first, so a failed open leaves no old data or pace behind.
  l = {};
  if (!pc::HoldsLessonLink(text)) return -1;
  const pc::LessonLinkResult found = pc::FindLessonLink(text);
  if (!found.link) {
    l.error = found.error;
    return 0;
  }
  if (auto fault = pc::Base64UrlFault(found.link->data)) {
    l.error = *fault;
    return 0;
  }
  l.data = pc::DecodeBase64Url(found.link->data);
  l.pace_ms = found.link->pace_ms.value_or(-1);
  return 1;
}

// The pointer holds only until the next open or close, and the stream may contain zero bytes, so
// its length comes from equipot_link_size().
EMSCRIPTEN_KEEPALIVE const char* equipot_link_data() { return web::g_link.data.data(); }
EMSCRIPTEN_KEEPALIVE int equipot_link_size() { return static_cast<int>(web::g_link.data.size()); }
EMSCRIPTEN_KEEPALIVE int equipot_link_pace() { return web::g_link.pace_ms; }
EMSCRIPTEN_KEEPALIVE const char* equipot_link_error() { return web::g_link.error.c_str(); }

EMSCRIPTEN_KEEPALIVE void equipot_link_close() {
  // Given back to the allocator, not merely emptied.
  std::string().swap(web::g_link.data);
  web::g_link = {};
}

EMSCRIPTEN_KEEPALIVE char* equipot_link_fragment(const char* deflated, int n) {
  const std::string link =
      pc::LessonLinkTo(std::string_view(deflated, static_cast<size_t>(std::max(0, n))));
  // Without a '#', find gives npos, which min cuts to the length, so the fragment is empty instead
  // of substr throwing.
  const std::string fragment = link.substr(std::min(link.find('#'), link.size()));
  char* out = static_cast<char*>(std::malloc(fragment.size() + 1));
  // The extra byte copies the terminating zero. The result is null when malloc fails.
  if (out) std::memcpy(out, fragment.c_str(), fragment.size() + 1);
  return out;
}
}
