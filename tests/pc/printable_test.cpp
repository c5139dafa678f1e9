// Outside text as messages echo it: short, and nothing a terminal would act on.
#include "pc/printable.h"

#include <gtest/gtest.h>

namespace {

TEST(Printable, EscapesWhatATerminalWouldNotShowAndCutsLongText) {
  struct Case {
    std::string text;
    size_t limit;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"plain.png", 300, "plain.png"},
      {"урок 1.txt", 300, "урок 1.txt"},  // UTF-8 letters stay
      {std::string("a\0b\x1b[2J\x7f", 8), 300, "a\\x00b\\x1b[2J\\x7f"},
      {"\xff\xfe", 300, "\\xff\\xfe"},             // no UTF-8 at all
      {"\xd0", 300, "\\xd0"},                      // a letter cut in half
      {"\xc0\xaf", 300, "\\xc0\\xaf"},             // an overlong '/'
      {"\xed\xa0\x80", 300, "\\xed\\xa0\\x80"},    // a surrogate
      {"\xef\xbb\xbfx", 300, "\\xef\\xbb\\xbfx"},  // the invisible BOM
      {"\xe2\x80\xae"
       "gnp.exe",
       300, "\\xe2\\x80\\xaegnp.exe"},  // right-to-left override
      {"\xc2\x9b"
       "31m",
       300, "\\xc2\\x9b31m"},                           // C1 control sequence introducer
      {"shot\xc2\xad.png", 300, "shot\\xc2\\xad.png"},  // a soft hyphen
      {"a\xe2\x80\x8b\xe2\x81\xa0"
       "b",
       300, "a\\xe2\\x80\\x8b\\xe2\\x81\\xa0b"},  // zero widths
      // Each invisible range escaped to its ends, and not beyond them.
      {"\xc2\x80\xc2\x9f\xc2\xa0", 300, "\\xc2\\x80\\xc2\\x9f\xc2\xa0"},
      {"\xe2\x80\x8a\xe2\x80\x8f\xe2\x80\x90", 300, "\xe2\x80\x8a\\xe2\\x80\\x8f\xe2\x80\x90"},
      {"\xe2\x80\xa7\xe2\x80\xa8\xe2\x80\xaf", 300, "\xe2\x80\xa7\\xe2\\x80\\xa8\xe2\x80\xaf"},
      {"\xe2\x81\x9f\xe2\x81\xaf\xe2\x81\xb0", 300, "\xe2\x81\x9f\\xe2\\x81\\xaf\xe2\x81\xb0"},
      {"abcdef", 4, "abcd..."},
      {"аб", 3, "а..."},  // cut at a letter's end, never inside it
  };
  for (const Case& c : cases) EXPECT_EQ(pc::Printable(c.text, c.limit), c.shown) << c.text;
  EXPECT_EQ(pc::Quoted("a\"b\\c"), "\"a\\x22b\\x5cc\"");
  // A word of the echoed length is shown whole; one byte more is cut.
  EXPECT_EQ(pc::Quoted(std::string(40, 'z')), "\"" + std::string(40, 'z') + "\"");
  EXPECT_EQ(pc::Quoted(std::string(41, 'z')), "\"" + std::string(40, 'z') + "\"... (41 bytes)");
  EXPECT_EQ(pc::Quoted(std::string(100000, 'z')),
            "\"" + std::string(40, 'z') + "\"... (100000 bytes)");
}

}  // namespace
