// Lesson links: the fragment found after any address, base64url as RFC 4648
// writes it, and the picture names the page offers.
#include "pc/lesson_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each row goes both ways: the bytes must encode to the text, the text must pass the fault check,
// and it must decode to the same bytes, so an error made alike in the encoder and the decoder
// still shows against the written text.
TEST(LessonLink, Base64UrlIsRfc4648WithoutPadding) {
  struct Case {
    std::string bytes, text;
  };
  // Rows with a zero byte give std::string its length, because building one from a plain literal
  // stops at the first zero. For the alphabet row, fb ff is the bits 111110 111111 1111, the last
  // group filled with two zeros: 62, 63 and 60, written "-", "_" and "8".
  const std::vector<Case> cases = {
      // The RFC's own vectors, padding left out.
      {"", ""},
      {"f", "Zg"},
      {"fo", "Zm8"},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg"},
      {"fooba", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy"},
      // The two characters where the URL alphabet differs: 62 and 63.
      {"\xfb\xff", "-_8"},
      {"\xff\xff\xff", "____"},
      {std::string("\xf8\x00\x3e", 3), "-AA-"},
      {std::string("\0\0\0", 3), "AAAA"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::EncodeBase64Url(c.bytes), c.text) << c.text;
    EXPECT_FALSE(pc::Base64UrlFault(c.text)) << c.text;
    EXPECT_EQ(pc::DecodeBase64Url(c.text), c.bytes) << c.text;
  }
  // Bits left over past the last byte are dropped, as browsers drop them.
  EXPECT_EQ(pc::DecodeBase64Url("Zh"), "f");
  // Pieces of four characters decode on their own.
  EXPECT_EQ(pc::DecodeBase64Url("Zm9v") + pc::DecodeBase64Url("YmFy"), "foobar");
  // All 256 byte values in one text: 85 groups of three and a single byte over, so full groups and
  // a short tail are both met. Values from 0x80 up are negative where char is signed, which would
  // upset an encoder that shifts them unmasked.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(pc::DecodeBase64Url(pc::EncodeBase64Url(all)), all);
}

// Positions count bytes from 1: the two-byte letter after "Zm9v" is told by its first byte alone,
// at 5. "Zm8=" has a length of four, so only the alphabet check can refuse its padding. One
// character past a multiple of four carries 6 bits, too few for a byte.
TEST(LessonLink, TextThatIsNotBase64UrlIsTold) {
  const std::string alphabet = " is none of A-Z, a-z, 0-9, '-' and '_'";
  struct Case {
    std::string text, fault;
  };
  const std::vector<Case> cases = {
      {"Zm9v+A", "\"+\" at character 5" + alphabet},
      {"Zm9v/A", "\"/\" at character 5" + alphabet},
      {"Zm8=", "\"=\" at character 4" + alphabet},
      {"Zm 8", "\" \" at character 3" + alphabet},
      {"Zm9v\xd0\x96", "\"\\xd0\" at character 5" + alphabet},
      {"Z", "its 1 characters leave one over, which no byte makes"},
      {"Zm9vY", "its 5 characters leave one over, which no byte makes"},
  };
  for (const Case& c : cases) {
    const auto fault = pc::Base64UrlFault(c.text);
    // Stops the test here, since the next line reads the optional.
    ASSERT_TRUE(fault) << c.text;
    EXPECT_EQ(*fault, "the lesson in the link is not base64url: " + c.fault);
  }
}

TEST(LessonLink, TheLessonIsFoundAfterAnyAddress) {
  struct Case {
    std::string text;
    std::string data;  // empty: no link, error says why
    // No value means the link names no pace, which differs from a pace of 0: "&pace=0" must come
    // back as 0.
    std::optional<int> pace;
    std::string error = {};
  };
  // Also the mark of the rows that hold no link at all: the loop compares a row's error with this
  // text to know what HoldsLessonLink must answer.
  const std::string no_link = "expected a link holding #lesson=";
  // Bad digits and numbers out of range share this message. Everything after the first "&pace="
  // counts as the value, so a second pace is quoted as part of it: "1&pace=2".
  const std::string pace =
      "expected MS after &pace=, a whole number of milliseconds from 0 to 60000, found ";
  const std::string after = "expected &pace=MS or nothing after the lesson in the link, found ";
  const std::vector<Case> cases = {
      {"#lesson=abc", "abc", std::nullopt},
      {"equipot.html#lesson=abc", "abc", std::nullopt},
      {"https://school.example/physics/equipot.html#lesson=a-_b&pace=100", "a-_b", 100},
      {"file:///home/teacher/equipot.html#lesson=abc", "abc", std::nullopt},
      {"index.html?x=1&y=#lesson=abc&pace=0", "abc", 0},
      {"  \t#lesson=abc&pace=60000\r\n", "abc", 60000},
      {"\v\f#lesson=abc\f\v", "abc", std::nullopt},
      {"#lesson=abc&pace=60001", "", std::nullopt, pace + "\"60001\""},
      {"#lesson=abc&pace=-1", "", std::nullopt, pace + "\"-1\""},
      {"#lesson=abc&pace=1e3", "", std::nullopt, pace + "\"1e3\""},
      {"#lesson=abc&pace=99999999999", "", std::nullopt, pace + "\"99999999999\""},
      {"#lesson=abc&pace=", "", std::nullopt, pace + "nothing"},
      {"#lesson=abc&pace=1&pace=2", "", std::nullopt, pace + "\"1&pace=2\""},
      {"#lesson=abc&lesson=d", "", std::nullopt, after + "\"&lesson=d\""},
      {"#lesson=abc&speed=3", "", std::nullopt, after + "\"&speed=3\""},
      {"#lesson=abc&", "", std::nullopt, after + "\"&\""},
      {"#lesson=", "", std::nullopt, "the link holds no lesson after #lesson="},
      {"#lesson=&pace=3", "", std::nullopt, "the link holds no lesson after #lesson="},
      {"#pace=100&lesson=abc", "", std::nullopt, no_link},
      {"", "", std::nullopt, no_link},
      {"equipot.html", "", std::nullopt, no_link},
      {"see equipot.html#lesson=abc", "", std::nullopt,
       "expected a link without white space, found \"see equipot.html\" before #lesson="},
      {"notes\nequipot.html#lesson=abc", "", std::nullopt,
       "expected a link without white space, found \"notes\\x0aequipot.html\" before "
       "#lesson="},
      // What follows a link on its line is part of its data, whose check finds it.
      {"#lesson=abc def", "abc def", std::nullopt},
  };
  for (const Case& c : cases) {
    // A faulty link still counts as a link: "#lesson=" with nothing after it holds one, though
    // FindLessonLink then refuses it and says why.
    EXPECT_EQ(pc::HoldsLessonLink(c.text), c.error != no_link) << c.text;
    const pc::LessonLinkResult r = pc::FindLessonLink(c.text);
    if (c.data.empty()) {
      EXPECT_FALSE(r.link) << c.text;
      EXPECT_EQ(r.error, c.error) << c.text;
      // A refused row has no link to look into, so the checks below are passed over.
      continue;
    }
    ASSERT_TRUE(r.link) << c.text << ": " << r.error;
    EXPECT_EQ(r.link->data, c.data) << c.text;
    EXPECT_EQ(r.link->pace_ms, c.pace) << c.text;
  }
  // The space after "#" makes this a script line with a remark, not a link.
  EXPECT_FALSE(pc::HoldsLessonLink("click 300 200 # lesson=1"));
  EXPECT_EQ(pc::LessonLinkTo("foobar"), "equipot.html#lesson=Zm9vYmFy");
}

TEST(LessonLink, PlainPictureNames) {
  for (const std::string name :
       {"a.png", "Field-2_b.PNG", "x.Png", "0.png", "-.png", "AZaz09.png"}) {
    EXPECT_TRUE(pc::IsPlainPictureName(name)) << name;
  }
  // The suffix needs a real dot: 0x0e differs from "." (0x2e) only in the bit 0x20 that also
  // separates upper from lower case, so a check that folds case by setting that bit in the whole
  // suffix would let "a\x0epng" through.
  for (const std::string name :
       {"", ".png", "png", "a.png.exe", "a.b.png", "a png.png", "../a.png", "a/b.png", "/a.png",
        "a\\b.png", "\xd0\x96.png", "a.pn", "a.pngx", "a\x0epng", "a.png\n", "a.png "}) {
    EXPECT_FALSE(pc::IsPlainPictureName(name)) << name;
  }
}

}  // namespace
