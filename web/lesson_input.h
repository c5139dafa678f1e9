#pragma once
// Lessons as the page reads them: from a file, the site or a link, piece by
// piece into the one script reader, while the running session goes on. The
// page calls the functions below (exported to lessons.js); the next session
// takes what was read.

#include <optional>

#include "pc/replay_script.h"

namespace web {

// The lesson the page read for the next session, once; nullopt when the
// page read none (or gave up on it).
std::optional<pc::ReplayScriptResult> TakeReadLesson();

}  // namespace web

extern "C" {
// A new lesson, whose messages name it name; one being read is dropped.
// Returns the buffer the page puts each piece in, of equipot_lesson_chunk()
// bytes.
char* equipot_lesson_begin(const char* name);
int equipot_lesson_chunk();
// Reads the first n bytes of the buffer. 0 once the reader has found a
// fault or the limit: the page stops feeding at once.
int equipot_lesson_feed(int n);
// The page could not read the whole lesson: it is dropped.
void equipot_lesson_abandon();

// A lesson link: 1 when text holds one, with its DEFLATE stream in
// equipot_link_data() (equipot_link_size() bytes) and its pace, or -1 when
// it names none; 0 when it is broken, with the reason in equipot_link_error().
int equipot_link_open(const char* text);
const char* equipot_link_data();
int equipot_link_size();
int equipot_link_pace();
const char* equipot_link_error();
// Frees what equipot_link_open kept.
void equipot_link_close();
// The fragment of a link ("#lesson=DATA") to a lesson whose DEFLATE stream
// is the n bytes at deflated; the page frees it.
char* equipot_link_fragment(const char* deflated, int n);
}
