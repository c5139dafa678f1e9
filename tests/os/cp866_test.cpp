// Code page 866: the table's landmarks and UTF-8 text turned into its bytes.
#include "os/cp866.h"

#include <gtest/gtest.h>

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

// The program's texts are encoded at compile time by the same function.
static_assert(os::Cp866ByteOf(U'я') == 0xEF && os::Cp866ByteOf(U'ё') == 0xF1);
static_assert(!os::Cp866ByteOf(U'ä'));

}  // namespace
