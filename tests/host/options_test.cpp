// The command line and where the resources are looked for.
#include "host/options.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(Options, GoodCommandLines) {
  const auto p = host::ParseOptions({"--replay", "s.txt", "--screenshot", "o.png", "--scale", "3",
                                     "--fullscreen", "--resources", "/r"});
  ASSERT_TRUE(p.options);
  EXPECT_EQ(p.options->replay, "s.txt");
  EXPECT_EQ(p.options->screenshot, "o.png");
  EXPECT_EQ(p.options->scale, 3);
  EXPECT_TRUE(p.options->fullscreen);
  EXPECT_EQ(p.options->resources, "/r");
  EXPECT_TRUE(host::ParseOptions({"--help"}).options->help);
  EXPECT_EQ(host::ParseOptions({}).options->scale, 0);
}

TEST(Options, BadCommandLinesAreRefusedWithAReason) {
  const std::vector<std::vector<std::string>> bad = {
      {"--scale"},      {"--scale", "0"}, {"--scale", "2x"}, {"--scale", "99"}, {"--replay"},
      {"--screenshot"}, {"--resources"},  {"--frobnicate"},  {"file.txt"},
  };
  for (const auto& args : bad) {
    const auto p = host::ParseOptions(args);
    EXPECT_FALSE(p.options) << args[0];
    EXPECT_FALSE(p.error.empty()) << args[0];
  }
}

TEST(Options, ResourceDirectoryOrder) {
  host::Options o;
  o.resources = "/from/option";
  EXPECT_EQ(host::ResolveResourceDir(o, "/from/env", ""), "/from/option");
  o.resources.clear();
  EXPECT_EQ(host::ResolveResourceDir(o, "/from/env", ""), "/from/env");
  EXPECT_EQ(host::ResolveResourceDir(o, "", ""), EQUIPOT_RESOURCE_BUILD_DIR);

  // An installed layout: bin/equipot beside share/equipot.
  const auto root = std::filesystem::temp_directory_path() / "equipot-prefix";
  std::filesystem::create_directories(root / "bin");
  std::filesystem::create_directories(root / "share" / "equipot");
  EXPECT_EQ(host::ResolveResourceDir(o, nullptr, (root / "bin").string()),
            (root / "share" / "equipot").string());
  std::filesystem::remove_all(root);
}

}  // namespace
