// The build tools' readers of Debian's font files, and the tools themselves
// on bad input: a clear message and a failing exit, never a crash.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tools/hershey.h"
#include "tools/psf_font.h"

namespace {

namespace fs = std::filesystem;

using test_files::Bytes;

// Builds small PSF1 and PSF2 fonts and Hershey records in memory, feeds them whole and damaged to
// the parsers, then runs the two font tools as child processes. The two font builders describe the
// same glyphs and the same Unicode table, so one set of expectations serves both formats, and most
// refusal cases are one edit away from a font that parses. A refusal counts only if it brings a
// message: a non-empty error string from a parser, or exit status 1 and expected words from a
// tool. Files go to a temporary folder that each test makes for itself.
void Le32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}

// A PSF1 font of 256 8x2 glyphs, glyph g filled with g, and a Unicode table
// that gives glyph 1 'A' and U+0416, glyph 2 a combining sequence only.
std::string Psf1() {
  // Magic 36 04, mode 02 for a Unicode table after 256 glyphs, then 2 bytes a glyph. The whole
  // font is 4 + 512 + 522 = 1038 bytes, and the cut cases below count from this layout.
  std::string s = {'\x36', '\x04', '\x02', '\x02'};
  for (int g = 0; g < 256; ++g) s += std::string(2, static_cast<char>(g));
  const auto u16 = [&](uint16_t v) {
    s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8);
  };
  for (int g = 0; g < 256; ++g) {
    if (g == 1) u16('A'), u16(0x0416);
    if (g == 2) u16(0xFFFE), u16('e'), u16(0x0301);
    // FFFF ends the entry of every glyph, also of those with no code points, so the table has
    // exactly 256 terminators.
    u16(0xFFFF);
  }
  return s;
}

// The same as PSF2, 10 pixels wide (two bytes a row), with a UTF-8 table.
std::string Psf2() {
  std::string s = "\x72\xB5\x4A\x86";
  // Version, header size, flags (1: a Unicode table follows), glyph count, bytes a glyph, height,
  // width. With the magic they fill 32 bytes, which puts the header size at offset 8, the count at
  // 16, the glyph bytes at 20 and the width at 28.
  Le32(s, 0), Le32(s, 32), Le32(s, 1), Le32(s, 256), Le32(s, 4), Le32(s, 2), Le32(s, 10);
  for (int g = 0; g < 256; ++g) s += std::string(4, static_cast<char>(g));
  for (int g = 0; g < 256; ++g) {
    if (g == 1) s += "A\xD0\x96";
    // The literal is split because a hex escape takes every hex digit after it: an e straight
    // after FE would become part of the escape.
    if (g == 2)
      s += "\xFE"
           "e\xCC\x81";
    s += '\xFF';
  }
  return s;
}

TEST(PsfReader, ReadsBothVersionsWithTheirUnicodeTables) {
  for (const std::string& file : {Psf1(), Psf2()}) {
    std::string error;
    const auto font = tools::ParsePsf(Bytes(file), error);
    ASSERT_TRUE(font) << error;
    ASSERT_EQ(font->glyphs.size(), 256u);
    EXPECT_EQ(font->glyphs[7][0], 7);
    // PSF1 gives 2 rows of 1 byte, PSF2 gives 2 rows of 2 bytes, since 10 pixels need a second
    // byte.
    EXPECT_EQ(font->glyphs[7].size(), size_t(font->height * font->row_bytes));
    EXPECT_EQ(font->unicode.at(U'A'), 1);
    EXPECT_EQ(font->unicode.at(U'Ж'), 1);
    EXPECT_FALSE(font->unicode.contains(U'e'));  // only part of a sequence
    // Two entries and no more: the combining accent U+0301 of glyph 2's sequence must not be
    // mapped either.
    EXPECT_EQ(font->unicode.size(), 2u);
  }
}

TEST(PsfReader, RefusesMalformedFontsWithAReason) {
  const std::string psf1 = Psf1(), psf2 = Psf2();
  // Overwrites one little-endian header field of the good PSF2 font and leaves the length as it
  // was, so the header disagrees with the data.
  const auto with32 = [&](size_t at, uint32_t v) {
    std::string s = psf2;
    std::string le;
    Le32(le, v);
    s.replace(at, 4, le);
    return s;
  };
  const auto with_byte = [](std::string s, size_t at, char byte) {
    s[at] = byte;
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Claiming 512 PSF1 glyphs takes 1024 of the 1034 bytes after the header, leaving 10 for a table
  // that needs 512 terminators. The huge PSF2 count times 4 bytes does not fit in 32 bits, while
  // 60000 glyphs ask for 240000 bytes, a plain overrun. The C0 lands on the first table byte,
  // after 32 + 1024, and is never valid in UTF-8.
  const Case cases[] = {
      {"empty", ""},
      {"bad magic", "\x37\x04\x00\x08"},
      {"PSF1 header cut", psf1.substr(0, 3)},
      {"PSF1 zero height", std::string("\x36\x04\x00\x00", 4)},
      {"PSF1 glyphs cut", psf1.substr(0, 4 + 511)},
      {"PSF1 table cut", psf1.substr(0, psf1.size() - 1)},
      {"PSF1 512 glyphs claimed", with_byte(psf1, 2, '\x03')},
      {"PSF2 header cut", psf2.substr(0, 31)},
      {"PSF2 header size past the end", with32(8, 1 << 30)},
      {"PSF2 header size too small", with32(8, 8)},
      {"PSF2 glyph bytes mismatch", with32(20, 5)},
      {"PSF2 zero width", with32(28, 0)},
      {"PSF2 huge glyph count", with32(16, 0xFFFFFFFF)},
      {"PSF2 count past the data", with32(16, 60000)},
      {"PSF2 table cut", psf2.substr(0, psf2.size() - 1)},
      {"PSF2 bad UTF-8", with_byte(psf2, 32 + 1024, '\xC0')},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(tools::ParsePsf(Bytes(c.bytes), error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// The reference is initialised from dir, so dir must stay declared before it.
struct TempDir {
  test_files::TempDir dir{"fonts"};
  const fs::path& path = dir.path();
  std::string Write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is handed out. A folder in the name must already exist.
    std::ofstream(path / name, std::ios::binary) << bytes;
    return (path / name).string();
  }
};

TEST(PsfReader, ReadsGzipAndPlainFilesAndRefusesACutGzipStream) {
  const TempDir dir;
  const std::string content = Psf1();
  const std::string gz = (dir.path / "font.psf.gz").string();
  {
    gzFile f = gzopen(gz.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    gzwrite(f, content.data(), static_cast<unsigned>(content.size()));
    // Closing writes out the remaining data and the gzip trailer; the file can be read back only
    // after this.
    gzclose(f);
  }
  std::string error;
  const auto unpacked = tools::ReadMaybeGzipFile(gz, error);
  ASSERT_TRUE(unpacked) << error;
  EXPECT_EQ(*unpacked, Bytes(content));
  const auto plain = tools::ReadMaybeGzipFile(dir.Write("font.psf", content), error);
  ASSERT_TRUE(plain) << error;
  EXPECT_EQ(*plain, Bytes(content));

  std::ifstream in(gz, std::ios::binary);
  const std::string packed((std::istreambuf_iterator<char>(in)), {});
  // The first half still starts with the gzip magic, so it is the compressed stream that ends too
  // early.
  const std::string cut = dir.Write("cut.psf.gz", packed.substr(0, packed.size() / 2));
  EXPECT_FALSE(tools::ReadMaybeGzipFile(cut, error));
  // The limit of 100 is far below the 1038 bytes of the unpacked font.
  EXPECT_FALSE(tools::ReadMaybeGzipFile(gz, error, 100)) << "over the size limit";
  EXPECT_FALSE(tools::ReadMaybeGzipFile((dir.path / "missing").string(), error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(HersheyReader, ReadsEdgesStrokesAndRecordsThatRunOnOverLines) {
  // Glyph 1: edges -5..5, a stroke of two points, pen up, a stroke of one.
  // Glyph 2 is cut after its first pair of vertices and goes on below.
  const std::string text =
      "    1  5MWRFRT RQT\n"
      "   22  3JZNF\n"
      "ON\r\n";
  std::string error;
  const auto glyphs = tools::ParseJhf(text, error);
  ASSERT_TRUE(glyphs) << error;
  ASSERT_EQ(glyphs->size(), 2u);
  const tools::HersheyGlyph& a = (*glyphs)[0];
  EXPECT_EQ(a.number, 1);
  EXPECT_EQ(a.left, -5);
  EXPECT_EQ(a.right, 5);
  ASSERT_EQ(a.strokes.size(), 2u);
  ASSERT_EQ(a.strokes[0].size(), 2u);
  EXPECT_EQ(a.strokes[0][0].x, 0);
  // A coordinate is the letter's code less that of R (82): F is 70, so -12. The edges M and W give
  // -5 and 5 in the same way.
  EXPECT_EQ(a.strokes[0][0].y, -12);
  EXPECT_EQ(a.strokes[0][1].y, 2);
  EXPECT_EQ(a.strokes[1].size(), 1u);
  const tools::HersheyGlyph& b = (*glyphs)[1];
  EXPECT_EQ(b.number, 22);
  ASSERT_EQ(b.strokes.size(), 1u);
  ASSERT_EQ(b.strokes[0].size(), 2u);
  // O is 79, so -3: this point comes from the continuation line, and its CR LF end adds nothing to
  // the record.
  EXPECT_EQ(b.strokes[0][1].x, -3);
}

TEST(HersheyReader, RefusesMalformedRecordsNamingTheLine) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The count includes the pair of edges, so 1JZ is a whole record without strokes, 3JZRF is one
  // pair short and 2JZRFRT one pair over. ZJ puts the left edge at 8 and the right at -8.
  const Case cases[] = {
      {"empty", ""},
      {"blank lines only", "\n\n"},
      {"number not numeric", "  x 1  1JZ\n"},
      {"header cut", "12345  \n"},
      {"zero vertices", "12345  0\n"},
      {"vertices missing", "12345  3JZRF\n"},
      {"more data than counted", "12345  2JZRFRT\n"},
      {"control character", "12345  2JZR\x01\n"},
      {"pen up as the edges", "12345  2 RRF\n"},
      {"left past right", "12345  1ZJ\n"},
      {"bad second record", "12345  1JZ\n12345  2JZ\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(tools::ParseJhf(c.text, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  std::string error;
  tools::ParseJhf("12345  1JZ\n12345  2JZ\n", error);
  // Searching backwards from position 0 can match only at the start, so the message must begin
  // with the line number.
  EXPECT_EQ(error.rfind("line 2", 0), 0u) << error;
}

// Runs a command and gives its exit status and what it printed.
std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string out;
  // Standard error is joined to standard output, so a message is caught whichever of the two it is
  // printed on.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, ""};
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int status = pclose(pipe);
  // A child ended by a signal gives -1, which cannot pass for the status 1 of an orderly refusal.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(FontTools, BadSourcesFailWithAMessageAndWriteNothing) {
  const TempDir dir;
  const std::string out = (dir.path / "out").string();
  const std::string unwritable = (dir.path / "no-such-folder" / "out").string();
  const std::string garbage = dir.Write("garbage", "garbage, not a font");
  fs::create_directories(dir.path / "hershey");
  const std::string hershey = (dir.path / "hershey").string();
  fs::copy_file(std::string(EQUIPOT_HERSHEY_DIR) + "/timesr.jhf", hershey + "/timesr.jhf");
  dir.Write("hershey/cyrillic.jhf", "12345  1JZ\n12345  3JZ\n");
  struct Case {
    std::string command;
    std::string says;
  };
  // The last two cases pair real sources with a folder that is never created, so only the writing
  // can fail.
  const Case cases[] = {
      {std::string(EQUIPOT_MAKE_BITMAP_FONT) + " " + garbage + " " + out, "bad magic"},
      {std::string(EQUIPOT_MAKE_BITMAP_FONT) + " /nonexistent.psf.gz " + out, "cannot open"},
      {std::string(EQUIPOT_MAKE_BITMAP_FONT), "usage"},
      {std::string(EQUIPOT_MAKE_STROKE_FONT) + " " + hershey + " " + out, "line 2"},
      {std::string(EQUIPOT_MAKE_STROKE_FONT) + " /nonexistent " + out, "cannot read"},
      {std::string(EQUIPOT_MAKE_BITMAP_FONT) + " " + EQUIPOT_CONSOLE_FONT + " " + unwritable,
       "cannot write " + unwritable + ": No such file or directory"},
      {std::string(EQUIPOT_MAKE_STROKE_FONT) + " " + EQUIPOT_HERSHEY_DIR + " " + unwritable,
       "cannot write " + unwritable + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    const auto [status, said] = RunCommand(c.command);
    EXPECT_EQ(status, 1) << c.command;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.command << ": " << said;
    EXPECT_FALSE(fs::exists(out)) << c.command;
  }
  // Not even a temporary file is left.
  std::set<std::string> left;
  // The listing has to come before the successful run below, which adds its own output to this
  // folder.
  for (const auto& e : fs::directory_iterator(dir.path)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"garbage", "hershey"}));
  // The real sources convert, saying only which code points the console font lacks.
  const auto [status, said] =
      RunCommand(std::string(EQUIPOT_MAKE_BITMAP_FONT) + " " + EQUIPOT_CONSOLE_FONT + " " + out);
  EXPECT_EQ(status, 0) << said;
  // The same path stayed empty through the failures, so this also shows that the tool does write
  // there when its source is good.
  EXPECT_TRUE(fs::exists(out));
}

}  // namespace
