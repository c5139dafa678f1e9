#pragma once
// Lessons by link: the lesson's text travels in a link's fragment,
//
//   ADDRESS#lesson=DATA&pace=MS     (the address and &pace=MS may be left out)
//
// where DATA is the text compressed as raw DEFLATE (RFC 1951) and written
// in base64url without padding (RFC 4648, section 5). This is the part both
// hosts share; each inflates with its own library (zlib, the browser's
// DecompressionStream) into a ScriptReader named kLinkName.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pc/replay_script.h"

namespace pc {

// What messages call a link's lesson: "link:LINE: ...".
inline constexpr std::string_view kLinkName = "link";
inline constexpr std::string_view kLessonMark = "#lesson=";
// The page a made link points at, relative: the one-file page.
inline constexpr std::string_view kLinkPage = "equipot.html";
// The longest link read: a lesson of kMaxScriptBytes in DEFLATE's stored
// blocks (5 bytes a block of at most 65535), in base64url, and room for an
// address and a pace.
inline constexpr size_t kMaxLinkBytes =
    ((kMaxScriptBytes + 5 * (kMaxScriptBytes / 65535 + 1)) * 4 + 2) / 3 + 4096;

struct LessonLink {
  std::string_view data;       // DATA, still in base64url
  std::optional<int> pace_ms;  // &pace=MS
};

struct LessonLinkResult {
  std::optional<LessonLink> link;
  std::string error;  // why it is no lesson link, when link is empty
};

// Whether text is meant as a link: it holds "#lesson=".
bool HoldsLessonLink(std::string_view text);
// The lesson in a link: "#lesson=DATA" after any address (which holds no
// white space), then perhaps "&pace=MS" (0..kMaxPaceMs) and nothing else;
// white space around the link is passed over. The result points into text.
LessonLinkResult FindLessonLink(std::string_view text);

// base64url without padding.
std::string EncodeBase64Url(std::string_view bytes);
// Why text is not base64url without padding (its first wrong character,
// or a length no bytes make); nullopt when it is.
std::optional<std::string> Base64UrlFault(std::string_view text);
// The bytes of text, which Base64UrlFault passes; bits left over after the
// last whole byte are dropped, as browsers do. Text of any length that is a
// multiple of 4 decodes on its own, so a long one may go piece by piece.
std::string DecodeBase64Url(std::string_view text);

// A link to the lesson whose DEFLATE stream is deflated: "equipot.html#lesson=DATA".
std::string LessonLinkTo(std::string_view deflated);

// A picture name the page may offer for saving: letters, digits, '-' and
// '_', ending in ".png" (in any case), nothing else.
bool IsPlainPictureName(std::string_view name);

}  // namespace pc
