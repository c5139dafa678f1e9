// Where F12 pictures go, and their names.
#include "host/picture_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Runs the choice of a pictures directory and the naming of new pictures against a scratch home
// directory, made for each test and removed after it. The first test adds to that home step by
// step and each check rests on what earlier steps left there, so its blocks cannot be reordered.
class PictureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = test_files::FreshDir("home");
    fs::create_directories(home_ / ".config");
  }
  void TearDown() override { fs::remove_all(home_); }
  fs::path home_;
};

TEST_F(PictureFile, UserDirsThenPicturesThenCurrentDirectory) {
  const std::string home = home_.string();
  // The home exists but has no Pictures yet, so the current directory is the answer, as it is with
  // no home at all.
  EXPECT_EQ(host::PicturesDirectory(home, ""), ".");
  EXPECT_EQ(host::PicturesDirectory("", ""), ".");

  fs::create_directories(home_ / "Pictures");
  EXPECT_EQ(host::PicturesDirectory(home, ""), (home_ / "Pictures").string());

  fs::create_directories(home_ / "Bilder");
  std::ofstream(home_ / ".config" / "user-dirs.dirs")
      << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(host::PicturesDirectory(home, ""), (home_ / "Bilder").string());

  // A configured directory that does not exist is passed over.
  std::ofstream(home_ / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Gone\"\n";
  EXPECT_EQ(host::PicturesDirectory(home, ""), (home_ / "Pictures").string());

  // $XDG_CONFIG_HOME is where user-dirs.dirs is looked for when set.
  fs::create_directories(home_ / "cfg");
  std::ofstream(home_ / "cfg" / "user-dirs.dirs")
      << "XDG_PICTURES_DIR=\"" << home_.string() << "/Bilder\"\n";
  // The file in .config still names the missing Gone, so Bilder can only have come from cfg.
  EXPECT_EQ(host::PicturesDirectory(home, (home_ / "cfg").string()), (home_ / "Bilder").string());
}

TEST_F(PictureFile, NamesCarryTheTimeAndNeverOverwrite) {
  const std::time_t t = 1766431800;  // some moment
  const std::string first = host::NewPictureName(home_.string(), t);
  EXPECT_EQ(fs::path(first).parent_path(), home_);
  EXPECT_EQ(fs::path(first).extension(), ".png");
  EXPECT_EQ(fs::path(first).filename().string().rfind("equipot-20", 0), 0u);
  std::ofstream(first) << "x";
  // Same moment, but the first name is now taken, so a "-2" is added.
  const std::string second = host::NewPictureName(home_.string(), t);
  EXPECT_NE(first, second);
  EXPECT_NE(second.find("-2.png"), std::string::npos);
}

}  // namespace
