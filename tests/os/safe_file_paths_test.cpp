// The paths a safe write names, spelled as std::filesystem spells them: the
// target made absolute (absolute(), then lexically_normal() unless a ".."
// is there) and the temporary file beside it (parent_path() / name), for
// every mix of empty, ".", ".." and plain components, from the root and from
// the working folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os/safe_file.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// The target as the library makes it: the reference.
std::string LibraryTarget(const std::string& path) {
  const fs::path p = fs::absolute(path);
  for (const fs::path& part : p) {
    if (part == "..") return p.string();
  }
  return p.lexically_normal().string();
}

// Every path of up to four components from these, "/" between them.
std::vector<std::string> Mixes() {
  const std::vector<std::string> parts = {"", ".", "..", "new", "file", ".hidden"};
  std::vector<std::string> mixes = {""};
  std::vector<std::string> all;
  for (int length = 1; length <= 4; ++length) {
    std::vector<std::string> longer;
    for (const std::string& m : mixes) {
      for (const std::string& p : parts) longer.push_back(m.empty() ? p : m + "/" + p);
    }
    mixes = longer;
    all.insert(all.end(), mixes.begin(), mixes.end());
  }
  return all;
}

TEST(SafeFilePaths, AreSpelledAsTheLibrarySpellsThem) {
  const test_files::TempDir dir("safe-paths");
  // Four folders deep, so that no ".." leaves the test's folder.
  const fs::path base = dir / "a/b/c/d";
  fs::create_directories(base);
  std::ofstream(base / "file") << "x";
  const fs::path cwd = fs::current_path();
  fs::current_path(base);
  int targets = 0, temporaries = 0;
  for (const std::string& mix : Mixes()) {
    for (const std::string& path :
         {mix, base.string() + "/" + mix, base.string() + "//" + mix + "/"}) {
      SCOPED_TRACE(path);
      std::string error;
      const auto target = os::FindWriteTarget(path, error);
      if (!target) continue;
      EXPECT_EQ(target->path, LibraryTarget(path));
      ++targets;
      const std::unique_ptr<os::SafeFile> file = os::SafeFile::Open(path, error);
      if (!file) continue;
      const fs::path t(target->path);
      const std::string pattern =
          (t.parent_path() / (t.filename().string() + ".XXXXXX.part")).string();
      const std::string& temp = file->writing_path();
      ASSERT_EQ(temp.size(), pattern.size());
      const std::size_t x = pattern.rfind("XXXXXX");
      EXPECT_EQ(temp.substr(0, x), pattern.substr(0, x));
      EXPECT_EQ(temp.substr(x + 6), pattern.substr(x + 6));
      file->Discard();
      ++temporaries;
    }
  }
  fs::current_path(cwd);
  // Most mixes name a new file, in a folder that is there for a good share.
  EXPECT_GT(targets, 1000);
  EXPECT_GT(temporaries, 100);
}

}  // namespace
