// Lesson links. The input is tried three ways: as the text of a link, as the
// DEFLATE stream a link carries, and as a lesson to make a link of. Any of
// them is read or refused without a fault; a refusal names the link (or its
// line) and shows nothing that could garble a terminal. A stream inflates to
// what zlib's own one-shot inflating gives, read as a script; a lesson's
// link plays the lesson; base64url gives back the bytes it was given.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/property.h"
#include "host/lesson_source.h"
#include "pc/lesson_link.h"
#include "pc/replay_script.h"

namespace {

using fuzz::Require;

void CheckRefusal(const std::string& error) {
  Require(error.starts_with("link: ") || error.starts_with("link:"), "a refusal names the link");
  for (const char c : error) {
    const auto u = static_cast<unsigned char>(c);
    Require(u >= 0x20 && u != 0x7F, "no control bytes in the message");
  }
}

// The stream inflated plainly, in one loop, until it ends or passes the
// script limit: nullopt when it is no whole stream.
std::optional<std::string> InflatedAtOnce(std::string_view deflated) {
  z_stream zs{};
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return std::nullopt;
  std::string out;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  zs.avail_in = static_cast<uInt>(deflated.size());
  int status = Z_OK;
  while (status == Z_OK && out.size() <= pc::kMaxScriptBytes) {
    char piece[65536];
    zs.next_out = reinterpret_cast<Bytef*>(piece);
    zs.avail_out = sizeof piece;
    status = inflate(&zs, Z_NO_FLUSH);
    out.append(piece, sizeof piece - zs.avail_out);
  }
  const bool whole = (status == Z_STREAM_END && zs.avail_in == 0) ||
                     (status == Z_OK && out.size() > pc::kMaxScriptBytes);
  inflateEnd(&zs);
  if (!whole) return std::nullopt;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Base64url both ways.
  const std::string encoded = pc::EncodeBase64Url(bytes);
  Require(!pc::Base64UrlFault(encoded), "what is encoded is base64url");
  Require(pc::DecodeBase64Url(encoded) == bytes, "base64url gives back its bytes");

  // The input as a link's text.
  if (pc::HoldsLessonLink(bytes)) {
    const host::LoadedLesson link = host::LoadLesson(std::string(bytes));
    if (!link.result.script) CheckRefusal(link.result.error);
  }

  // The input as the stream a link carries.
  const pc::ReplayScriptResult inflated = host::InflateLessonData(encoded, pc::kLinkName);
  const std::optional<std::string> at_once = InflatedAtOnce(bytes);
  if (!inflated.script) {
    CheckRefusal(inflated.error);
    if (at_once && at_once->size() <= pc::kMaxScriptBytes) {
      const pc::ReplayScriptResult parsed = pc::ParseReplayScript(*at_once, pc::kLinkName);
      Require(!parsed.script && parsed.error == inflated.error,
              "a whole stream is refused only for what its text is refused for");
    }
  } else {
    Require(at_once && at_once->size() <= pc::kMaxScriptBytes,
            "a stream read is a whole stream within the limit");
    const pc::ReplayScriptResult parsed = pc::ParseReplayScript(*at_once, pc::kLinkName);
    Require(parsed.script && parsed.script->actions == inflated.script->actions &&
                parsed.script->shots == inflated.script->shots,
            "a stream reads as its text does");
  }

  // The input as a lesson: its link plays it.
  const pc::ReplayScriptResult lesson = pc::ParseReplayScript(bytes, pc::kLinkName);
  if (lesson.script) {
    const std::string link = pc::LessonLinkTo(host::DeflateLesson(bytes));
    const host::LoadedLesson played = host::LoadLesson(link);
    Require(played.result.script && played.result.script->actions == lesson.script->actions,
            "a lesson's link plays the lesson");
    Require(!played.pace_ms, "a made link sets no pace");
  }
  return 0;
}
