/*
 * Writes the screen as a palette PNG, each pixel repeated scale times across and down. EncodePng
 * puts the chunks in order, and Deflate compresses the rows, which ScaledRows computes afresh at
 * every read. Matches are sought at two distances only, one byte back and one row back, which
 * suits flat colours and repeated rows and needs no search tables. Match and Symbol turn the
 * findings into codes, and BitWriter packs these into bytes.
 */
#include "pc/png_encoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace pc {

namespace {

// Deflate has no code for a match shorter or longer than these.
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;

// Deflate's length and distance codes: the first value of each and its
// extra bits.
constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits go out least significant first; Huffman codes most significant first.
class BitWriter {
 public:
  // Bytes already in out stay untouched; out must outlive the writer.
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  // Bits not yet used in the last byte go out as zeros. With no bits waiting nothing is added, so
  // a stream that ends on a whole byte gets no extra one.
  void Flush() {
    if (used_ > 0) out_.push_back(byte_);
    byte_ = 0;
    used_ = 0;
  }

 private:
  void Bit(uint32_t b) {
    byte_ = static_cast<uint8_t>(byte_ | (b << used_));
    if (++used_ == 8) Flush();
  }
  std::vector<uint8_t>& out_;
  uint8_t byte_ = 0;
  int used_ = 0;
};

// The fixed literal/length code.
void Symbol(BitWriter& w, int symbol) {
  // The ranges differ in code length: 143 is 0xBF in 8 bits, 144 is 0x190 in 9, and 256, the end
  // of the block, is seven zero bits.
  if (symbol < 144) {
    w.Code(static_cast<uint32_t>(0x30 + symbol), 8);
  } else if (symbol < 256) {
    w.Code(static_cast<uint32_t>(0x190 + symbol - 144), 9);
  } else if (symbol < 280) {
    w.Code(static_cast<uint32_t>(symbol - 256), 7);
  } else {
    w.Code(static_cast<uint32_t>(0xC0 + symbol - 280), 8);
  }
}

// Sends the code with the largest base not above the value, then the remainder as extra bits.
// Length 20 is base 19, symbol 269, with 1 in 2 bits; distance 641 is base 513, code 18, with 128
// in 8 bits. Searching from the end gives length 258 its own code instead of 227 and 31 extra. The
// length must be 3 to 258 and the distance at least 1, or the searches run off the front.
void Match(BitWriter& w, int length, int distance) {
  size_t l = kLengthBase.size() - 1;
  while (kLengthBase[l] > length) --l;
  Symbol(w, 257 + static_cast<int>(l));
  w.Bits(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  size_t d = kDistanceBase.size() - 1;
  while (kDistanceBase[d] > distance) --d;
  w.Code(static_cast<uint32_t>(d), 5);
  w.Bits(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// The rows a PNG holds, filter byte and pixels, computed where they are
// read: a picture at print scale is never held in memory whole.
class ScaledRows {
 public:
  // The one added is the filter byte that begins each row.
  ScaledRows(const gfx::Framebuffer& screen, size_t scale)
      : screen_(screen), scale_(scale), row_bytes_(gfx::kScreenWidth * scale + 1) {}
  size_t row_bytes() const { return row_bytes_; }
  size_t size() const { return row_bytes_ * gfx::kScreenHeight * scale_; }
  uint8_t operator[](size_t at) const {
    const size_t column = at % row_bytes_;
    if (column == 0) return 0;  // no filter
    const size_t y = at / row_bytes_ / scale_;
    // At scale 2, columns 1 and 2 read pixel 0 and columns 3 and 4 read pixel 1; the division of y
    // repeats whole rows likewise.
    return screen_.pixels[y * gfx::kScreenWidth + (column - 1) / scale_];
  }

 private:
  const gfx::Framebuffer& screen_;
  size_t scale_;
  size_t row_bytes_;
};

int MatchLength(const ScaledRows& data, size_t at, size_t distance) {
  // The first byte has nothing before it, and the first row no row above.
  if (at < distance) return 0;
  int n = 0;
  // The match may run into the bytes it is itself making: at distance 1 a single byte repeats up
  // to 258 times, as the reader copies byte by byte.
  while (n < kMaxMatch && at + static_cast<size_t>(n) < data.size() &&
         data[at + static_cast<size_t>(n)] == data[at + static_cast<size_t>(n) - distance]) {
    ++n;
  }
  return n;
}

// Taken over the rows before compression, as zlib asks. Reducing at every step keeps both sums
// below 65521, so b fits the upper 16 bits.
uint32_t Adler32(const ScaledRows& data) {
  uint32_t a = 1, b = 0;
  for (size_t at = 0; at < data.size(); ++at) {
    a = (a + data[at]) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// A zlib stream of one final block with the fixed codes, taking runs along a
// row and matches with the row above.
std::vector<uint8_t> Deflate(const ScaledRows& data) {
  // The zlib header: deflate with a 32K window, and check bits that make 0x7801 a multiple of 31.
  std::vector<uint8_t> out{0x78, 0x01};
  BitWriter w(out);
  w.Bits(1, 1);  // the final block
  w.Bits(1, 2);  // fixed codes
  const size_t row_bytes = data.row_bytes();
  for (size_t at = 0; at < data.size();) {
    const int run = MatchLength(data, at, 1);
    const int above = MatchLength(data, at, row_bytes);
    const int length = std::max(run, above);
    if (length >= kMinMatch) {
      // The distance must belong to the longer match; when both are equal the row above is taken.
      Match(w, length, above >= run ? static_cast<int>(row_bytes) : 1);
      at += static_cast<size_t>(length);
    } else {
      Symbol(w, data[at++]);
    }
  }
  Symbol(w, 256);
  // The checksum starts on a whole byte, so the last bits have to be out before it is appended,
  // high byte first.
  w.Flush();
  const uint32_t adler = Adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(adler >> shift));
  return out;
}

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Eight steps of the bitwise CRC, low bit first, done ahead for each byte value so that Chunk
    // needs one lookup a byte.
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

void Word(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& body) {
  Word(out, static_cast<uint32_t>(body.size()));
  // Marked after the length, because the CRC covers the type and body but not the length. An empty
  // body, as in IEND, still gets the CRC of its type.
  const size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = start; i < out.size(); ++i) crc = kCrcTable[(crc ^ out[i]) & 0xFFu] ^ (crc >> 8);
  Word(out, crc ^ 0xFFFFFFFFu);
}

}  // namespace

std::vector<uint8_t> EncodePng(const gfx::Framebuffer& screen, int scale) {
  // A scale out of range gives an empty result, which no picture can be.
  if (scale < 1 || scale > kMaxPngScale) return {};
  const auto s = static_cast<size_t>(scale);
  const size_t width = gfx::kScreenWidth * s;
  static_assert(gfx::kScreenWidth * kMaxPngScale + 1 <= 32768, "deflate reaches the row above");
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Word(header, static_cast<uint32_t>(width));
  Word(header, static_cast<uint32_t>(gfx::kScreenHeight * s));
  header.insert(header.end(),
                {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  std::vector<uint8_t> palette;
  // Pixels are stored as indexes into this palette, so its order must stay that of kVgaPalette,
  // and PNG wants it before the picture data.
  for (const gfx::Rgb& c : gfx::kVgaPalette) palette.insert(palette.end(), {c.r, c.g, c.b});
  Chunk(png, "PLTE", palette);
  Chunk(png, "IDAT", Deflate(ScaledRows(screen, s)));
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace pc
