// Code page 866: the table's landmarks, its upper half as the C library has
// it, and UTF-8 text turned into its bytes.
#include "os/cp866.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstddef>

namespace {

TEST(CodePage866, MapsTheLettersAndTheControlCodePictures) {
  EXPECT_EQ(os::Cp866ToUnicode(0x1E), U'▲');
  EXPECT_EQ(os::Cp866ToUnicode(0x1F), U'▼');
  EXPECT_EQ(os::Cp866ToUnicode(0x7F), U'⌂');
  EXPECT_EQ(os::Cp866ToUnicode(0x80), U'А');
  EXPECT_EQ(os::Cp866ToUnicode(0xAF), U'п');
  EXPECT_EQ(os::Cp866ToUnicode(0xB0), U'░');
  EXPECT_EQ(os::Cp866ToUnicode(0xE0), U'р');
  EXPECT_EQ(os::Cp866ToUnicode(0xF0), U'Ё');
  EXPECT_EQ(os::Cp866ToUnicode(0xFC), U'№');
  EXPECT_EQ(os::Cp866ToUnicode(0xFF), U'\u00A0');
  EXPECT_EQ(os::Utf8ToCp866("Ёж, 10 эй"), "\xF0\xA6, 10 \xED\xA9");
  EXPECT_FALSE(os::Utf8ToCp866("ä"));     // not in the code page
  EXPECT_FALSE(os::Utf8ToCp866("\xD0"));  // cut UTF-8
}

// The upper half against the C library's own code page 866, byte by byte
// (the lower half is ASCII there, where the table shows the pictures of the
// control codes).
TEST(CodePage866, TheUpperHalfIsTheCLibrarys) {
  const iconv_t convert = ::iconv_open("UTF-32LE", "CP866");
  if (convert == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP866 in this C library";
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F) continue;
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1, out_left = sizeof out;
    ASSERT_NE(::iconv(convert, &in_at, &in_left, &out_at, &out_left), static_cast<size_t>(-1))
        << std::hex << byte;
    char32_t code = 0;
    for (int k = 3; k >= 0; --k) code = code << 8 | out[k];
    EXPECT_EQ(os::Cp866ToUnicode(static_cast<uint8_t>(byte)), code) << std::hex << byte;
  }
  ::iconv_close(convert);
}

// The program's texts are encoded at compile time by the same function.
static_assert(os::Cp866ByteOf(U'я') == 0xEF && os::Cp866ByteOf(U'ё') == 0xF1);
static_assert(!os::Cp866ByteOf(U'ä'));

}  // namespace
