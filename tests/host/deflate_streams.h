#pragma once
// DEFLATE streams made with zlib for the tests of lesson links: a lesson
// compressed as asked, and a small stream that inflates to a gigabyte.

#include <zlib.h>

#include <cstddef>
#include <string>

namespace deflate_streams {

// Raw DEFLATE (no zlib header) of text with these settings.
inline std::string Deflated(const std::string& text, int level = 9,
                            int strategy = Z_DEFAULT_STRATEGY) {
  z_stream zs{};
  deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, strategy);
  std::string out(deflateBound(&zs, text.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// A gigabyte of good lines ("move 1 1") in about two megabytes: the same
// compressed 64 KiB of lines again and again (a full flush makes each copy
// stand alone), then the stream's end.
inline std::string GigabyteBomb() {
  std::string lines;
  while (lines.size() + 9 <= 65536) lines += "move 1 1\n";
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string block(65536, '\0'), tail(64, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(lines.data());
  zs.avail_in = static_cast<uInt>(lines.size());
  zs.next_out = reinterpret_cast<Bytef*>(block.data());
  zs.avail_out = static_cast<uInt>(block.size());
  deflate(&zs, Z_FULL_FLUSH);
  block.resize(block.size() - zs.avail_out);
  zs.next_out = reinterpret_cast<Bytef*>(tail.data());
  zs.avail_out = static_cast<uInt>(tail.size());
  deflate(&zs, Z_FINISH);
  tail.resize(tail.size() - zs.avail_out);
  deflateEnd(&zs);
  std::string stream;
  const size_t copies = (size_t{1} << 30) / lines.size() + 1;
  stream.reserve(copies * block.size() + tail.size());
  for (size_t i = 0; i < copies; ++i) stream += block;
  return stream + tail;
}

}  // namespace deflate_streams
