// Reading a file whole: its bytes up to the limit, and the system's reason
// or the limit when it cannot be had.
#include "os/read_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/test_files.h"

namespace {

TEST(ReadWholeFile, GivesTheBytesUpToTheLimitAndSaysWhyNot) {
  const test_files::TempDir dir("read-file");
  std::string big(10000, '\0');  // more than one read's worth, zero bytes included
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  struct Case {
    const char* name;
    std::string contents;
    bool make;  // false: no file
    size_t limit;
    std::string error;  // "" when the bytes come back
  };
  const Case cases[] = {
      {"empty", "", true, 10, ""},
      {"at the limit", "0123456789", true, 10, ""},
      {"one over", "0123456789A", true, 10, "larger than 10 bytes"},
      {"several reads", big, true, big.size(), ""},
      {"several reads, over", big, true, big.size() - 1,
       "larger than " + std::to_string(big.size() - 1) + " bytes"},
      {"missing", "", false, 10, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    if (c.make) std::ofstream(path, std::ios::binary) << c.contents;
    std::string error = "untouched";
    const auto bytes = os::ReadWholeFile(path, c.limit, &error);
    if (c.error.empty()) {
      ASSERT_TRUE(bytes);
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.contents);
      EXPECT_EQ(error, "untouched");
    } else {
      EXPECT_FALSE(bytes);
      EXPECT_EQ(error, c.error);
      EXPECT_FALSE(os::ReadWholeFile(path, c.limit));  // no error asked for
    }
  }
  // A folder opens, and fails at the first read.
  std::string error;
  EXPECT_FALSE(os::ReadWholeFile(dir.path().string(), 10, &error));
  EXPECT_EQ(error, "Is a directory");
}

}  // namespace
