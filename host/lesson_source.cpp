/*
 * Turns the replay argument into a parsed script, and a script file into a link. LoadLesson sorts
 * files with KindOf: a script goes straight to a pc::ScriptReader, a link through base64url
 * decoding and zlib into the same kind of reader. MakeLessonLink runs the other way, with a reader
 * checking the script while a Deflater packs the same bytes. An empty piece from ScriptFile::Next
 * can mean the end or a read error, so file.error() is looked at after each reading loop.
 */
#include "host/lesson_source.h"

#include <zlib.h>

#include <array>
#include <limits>

#include "pc/lesson_link.h"
#include "pc/printable.h"

namespace host {

namespace {

constexpr std::string_view kBlank = " \t\r\n\v\f";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Inflated and deflated text goes through buffers of this size.
constexpr size_t kPieceBytes = 16384;

pc::ReplayScriptResult Refused(std::string why) { return {std::nullopt, std::move(why)}; }

struct Inflater {
  z_stream zs{};
  // Negative window bits select raw DEFLATE, with no zlib header or checksum. zs is declared
  // first, so it is zeroed before this initialiser uses it.
  bool started = inflateInit2(&zs, -MAX_WBITS) == Z_OK;
  ~Inflater() {
    if (started) inflateEnd(&zs);
  }
};

class Deflater {
 public:
  Deflater() {
    started_ = deflateInit2(&zs_, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL,
                            Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (started_) deflateEnd(&zs_);
  }
  // zlib's internal state points back at its z_stream, and a copy would also end the stream twice.
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Add(std::string_view bytes) { Run(bytes, Z_NO_FLUSH); }
  // Call it once, after the last Add: it closes the stream and moves the output away.
  std::string Finish() {
    Run({}, Z_FINISH);
    return std::move(out_);
  }

 private:
  void Run(std::string_view bytes, int flush) {
    if (!started_) return;
    zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs_.avail_in = static_cast<uInt>(bytes.size());
    std::array<char, kPieceBytes> piece;
    // A full piece means zlib may hold more output. 40000 bytes come out as 16384, 16384 and 7232,
    // and the part-filled piece ends the loop.
    do {
      zs_.next_out = reinterpret_cast<Bytef*>(piece.data());
      zs_.avail_out = static_cast<uInt>(piece.size());
      deflate(&zs_, flush);
      out_.append(piece.data(), piece.size() - zs_.avail_out);
    } while (zs_.avail_out == 0);
  }

  z_stream zs_{};
  bool started_ = false;
  std::string out_;
};

constexpr size_t kSniffBytes = 65536;

// What the start of a file shows it to be: a link as its first word, or a
// script. Undecided until the first word has ended.
enum class FileKind { kUndecided, kScript, kLink };

FileKind KindOf(std::string_view head, bool at_end) {
  if (head.starts_with(kByteOrderMark)) head.remove_prefix(kByteOrderMark.size());
  const size_t first = head.find_first_not_of(kBlank);
  if (first == head.npos) {
    // Only the script reader needs to see a long run of blank lines.
    return at_end || head.size() > kSniffBytes ? FileKind::kScript : FileKind::kUndecided;
  }
  const std::string_view rest = head.substr(first);
  const size_t mark = rest.find(pc::kLessonMark);
  const size_t word_end = rest.find_first_of(kBlank);
  // word_end is npos while the first word is unfinished, and npos is larger than any mark found,
  // so a link is known before its end has been read. A mark in a later word leaves the file a
  // script.
  if (mark != rest.npos && mark < word_end) return FileKind::kLink;
  if (word_end != rest.npos || at_end || rest.size() > pc::kMaxLineBytes) return FileKind::kScript;
  return FileKind::kUndecided;
}

LoadedLesson FromLink(std::string_view text, std::string_view source) {
  const pc::LessonLinkResult found = pc::FindLessonLink(text);
  if (!found.link) return {Refused(pc::Printable(source) + ": " + found.error), std::nullopt};
  return {InflateLessonData(found.link->data, source), found.link->pace_ms};
}

// A file that starts with a link holds it alone.
LoadedLesson FromLinkFile(pc::ScriptFile& file, std::string text, const std::string& path) {
  for (std::string_view piece; !(piece = file.Next()).empty();) {
    // Tested before appending, so an input without an end is refused instead of filling memory.
    if (text.size() + piece.size() > pc::kMaxLinkBytes) {
      return {
          Refused(pc::Printable(path) + ": the link goes on past " +
                  std::to_string(pc::kMaxLinkBytes) + " bytes, more than a lesson's link may hold"),
          std::nullopt};
    }
    text.append(piece);
  }
  if (!file.error().empty()) return {Refused(pc::CannotRead(path, file.error())), std::nullopt};
  std::string_view link = text;
  if (link.starts_with(kByteOrderMark)) link.remove_prefix(kByteOrderMark.size());
  const size_t first = link.find_first_not_of(kBlank);
  // KindOf saw a non-blank character, so both searches find one.
  link = link.substr(first, link.find_last_not_of(kBlank) - first + 1);
  if (const size_t newline = link.find('\n'); newline != link.npos) {
    // The line of the first thing after the link.
    const size_t more =
        static_cast<size_t>(link.data() - text.data()) + link.find_first_not_of(kBlank, newline);
    size_t line = 1;
    for (size_t i = 0; i < more; ++i) line += text[i] == '\n';
    return {Refused(pc::Printable(path) + ":" + std::to_string(line) +
                    ": a file holding a link holds nothing else, and this line holds more"),
            std::nullopt};
  }
  return FromLink(link, path);
}

}  // namespace

pc::ReplayScriptResult InflateLessonData(std::string_view data, std::string_view source) {
  const std::string where = pc::Printable(source) + ": ";
  // Checking the whole of data first lets the loop decode its pieces without looking for faults.
  if (auto fault = pc::Base64UrlFault(data)) return Refused(where + *fault);
  Inflater inflater;
  z_stream& zs = inflater.zs;
  if (!inflater.started) return Refused(where + "cannot inflate the link: zlib did not start");
  pc::ScriptReader reader{std::string(pc::kLinkName)};
  std::array<char, kPieceBytes> out;
  // Four characters make three bytes, so pieces of a multiple of four
  // decode on their own.
  constexpr size_t kPieceChars = kPieceBytes / 3 * 4;
  bool ended = false;
  // A full step is 5461 * 4 = 21844 characters, which decode to 16383 bytes.
  for (size_t at = 0; at < data.size() && !ended; at += kPieceChars) {
    std::string bytes = pc::DecodeBase64Url(data.substr(at, kPieceChars));
    // bytes must outlive the inner loop, since zlib reads straight from it.
    zs.next_in = reinterpret_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    do {
      zs.next_out = reinterpret_cast<Bytef*>(out.data());
      zs.avail_out = static_cast<uInt>(out.size());
      const int status = inflate(&zs, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
        return Refused(where + "the lesson in the link is not raw DEFLATE (RFC 1951): " +
                       (zs.msg ? zs.msg : "zlib error " + std::to_string(status)));
      }
      // The reader stops at the script limit, and the inflating with it.
      const size_t produced = out.size() - zs.avail_out;
      if (produced > 0 && !reader.Feed(std::string_view(out.data(), produced))) {
        return reader.Finish();
      }
      if (status == Z_STREAM_END) {
        ended = true;
        break;
      }
      if (status == Z_BUF_ERROR) break;  // all input taken
    } while (zs.avail_in > 0 || zs.avail_out == 0);
    // Leftovers can sit in this piece or in pieces not yet decoded: with 30000 characters and a
    // stream ending in the first piece, 21844 < 30000 refuses the link.
    if (ended && (zs.avail_in > 0 || at + kPieceChars < data.size())) {
      return Refused(where + "the lesson in the link goes on after its DEFLATE stream has ended");
    }
  }
  if (!ended) return Refused(where + "the lesson in the link ends before its DEFLATE stream does");
  return reader.Finish();
}

std::string DeflateLesson(std::string_view text) {
  Deflater deflater;
  deflater.Add(text);
  return deflater.Finish();
}

LoadedLesson LoadLesson(const std::string& arg) {
  if (pc::HoldsLessonLink(arg)) return FromLink(arg, pc::kLinkName);
  pc::ScriptFile file(arg);
  if (!file.error().empty()) return {Refused(pc::CannotRead(arg, file.error())), std::nullopt};
  const std::optional<uint64_t> size = file.regular_size();
  // The kind is not known yet, so the link limit applies here. The script limit is tested below,
  // once the file has proved to be a script.
  if (size && *size > pc::kMaxLinkBytes)
    return {Refused(pc::ScriptTooLong(arg, *size)), std::nullopt};
  std::string head;
  FileKind kind = FileKind::kUndecided;
  while (kind == FileKind::kUndecided) {
    const std::string_view piece = file.Next();
    head.append(piece);
    // An empty piece counts as the end, where KindOf has to decide, so the loop cannot spin.
    kind = KindOf(head, piece.empty());
  }
  if (!file.error().empty()) return {Refused(pc::CannotRead(arg, file.error())), std::nullopt};
  if (kind == FileKind::kLink) return FromLinkFile(file, std::move(head), arg);
  if (size && *size > pc::kMaxScriptBytes)
    return {Refused(pc::ScriptTooLong(arg, *size)), std::nullopt};
  pc::ScriptReader reader(arg);
  // head was already taken from the file, so the reader needs it before the remaining pieces.
  if (!reader.Feed(head)) return {reader.Finish(), std::nullopt};
  head = std::string();
  for (std::string_view piece; !(piece = file.Next()).empty();) {
    if (!reader.Feed(piece)) return {reader.Finish(), std::nullopt};
  }
  if (!file.error().empty()) return {Refused(pc::CannotRead(arg, file.error())), std::nullopt};
  return {reader.Finish(), std::nullopt};
}

MadeLink MakeLessonLink(const std::string& path) {
  pc::ScriptFile file(path);
  if (!file.error().empty()) return {{}, pc::CannotRead(path, file.error())};
  if (file.regular_size() && *file.regular_size() > pc::kMaxScriptBytes) {
    return {{}, pc::ScriptTooLong(path, *file.regular_size())};
  }
  pc::ScriptReader reader(path);
  Deflater deflater;
  for (std::string_view piece; !(piece = file.Next()).empty();) {
    // The break leaves the reason to Finish below, and the half-made link data is dropped.
    if (!reader.Feed(piece)) break;
    deflater.Add(piece);
  }
  // Read errors come first: a file cut short could still parse as a good script.
  if (!file.error().empty()) return {{}, pc::CannotRead(path, file.error())};
  if (const pc::ReplayScriptResult read = reader.Finish(); !read.script) return {{}, read.error};
  return {pc::LessonLinkTo(deflater.Finish()), {}};
}

}  // namespace host
