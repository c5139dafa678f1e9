// The page's contract (web/page_contract.h): each table names every value
// of what it stands for, once; the resources are the build's; and
// make_shared_js prints each table as the frozen object of shared.js that
// the page imports (page_test.mjs shows that the page goes by them).
#include "web/page_contract.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/test_files.h"

namespace {

namespace contract = web::contract;

TEST(PageContract, EachTableNamesEveryValueOnceInOrder) {
  struct Case {
    std::string_view name;
    int count;  // the values are 0 .. count - 1
  };
  const Case cases[] = {
      {"FIT", static_cast<int>(pc::FitWord::kCount) + 1},
      {"BAR_PLACE", static_cast<int>(pc::BarPlace::kBeside) + 1},
      {"EVENT", static_cast<int>(pc::PointerEvent::Kind::kUp) + 1},
      {"BUTTON", pc::kButtonCount},
      {"COMMAND", static_cast<int>(web::Command::Kind::kNewSession) + 1},
  };
  for (const Case& c : cases) {
    const contract::Numbers* group = nullptr;
    for (const contract::Numbers& g : contract::kNumbers) {
      if (g.name == c.name) group = &g;
    }
    ASSERT_NE(group, nullptr) << c.name;
    ASSERT_EQ(group->values.size(), static_cast<size_t>(c.count)) << c.name;
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(group->values[static_cast<size_t>(i)].value, i) << c.name;
  }
}

// shared.js's objects share one scope with the page's modules when the one
// file inlines them: no two have one name, nor two properties of one.
TEST(PageContract, NamesAreUnique) {
  std::set<std::string_view> objects{"RESOURCES"};
  const auto unique = [](const auto& values) {
    std::set<std::string_view> names;
    for (const auto& v : values) names.insert(v.name);
    return names.size() == values.size();
  };
  for (const contract::Numbers& g : contract::kNumbers) {
    EXPECT_TRUE(objects.insert(g.name).second) << g.name;
    EXPECT_TRUE(unique(g.values)) << g.name;
  }
  for (const contract::Texts& g : contract::kTexts) {
    EXPECT_TRUE(objects.insert(g.name).second) << g.name;
    EXPECT_TRUE(unique(g.values)) << g.name;
  }
}

std::string Printed(const test_files::TempDir& dir) {
  const std::string out = (dir / "shared.js").string();
  const int status = std::system((std::string(EQUIPOT_MAKE_SHARED_JS) + " " + out).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each object, its properties in the table's order, and nothing between.
TEST(PageContract, SharedJsHoldsEachTableAsAFrozenObject) {
  const test_files::TempDir dir("shared-js");
  const std::string js = Printed(dir);
  const auto object = [&](std::string_view name, const auto& values, const auto& literal) {
    std::string expected = "export const " + std::string(name) + " = Object.freeze({\n";
    for (const auto& v : values)
      expected += "  " + std::string(v.name) + ": " + literal(v.value) + ",\n";
    expected += "});\n";
    EXPECT_NE(js.find(expected), std::string::npos) << expected << "\nin\n" << js;
  };
  for (const contract::Numbers& g : contract::kNumbers) {
    object(g.name, g.values, [](int v) { return std::to_string(v); });
  }
  for (const contract::Texts& g : contract::kTexts) {
    object(g.name, g.values, [](std::string_view v) { return "\"" + std::string(v) + "\""; });
  }
}

// The page loads the files the build puts in the resource directory, all of
// them: the files the program opens there.
TEST(PageContract, TheResourcesAreTheBuildsResourceFiles) {
  std::set<std::string> listed, built;
  for (const contract::ResourceFile& f : contract::kResourceFiles) {
    listed.insert(std::string(f.stem) + std::string(f.extension));
  }
  for (const auto& entry : std::filesystem::directory_iterator(EQUIPOT_RESOURCE_BUILD_DIR)) {
    built.insert(entry.path().filename().string());
  }
  EXPECT_EQ(listed, built);
  const test_files::TempDir dir("shared-js");
  const std::string js = Printed(dir);
  for (const std::string& f : listed) EXPECT_NE(js.find("\"" + f + "\""), std::string::npos) << f;
}

TEST(PageContract, AnUnwritablePlaceFailsWithAMessage) {
  const test_files::TempDir dir("shared-js");
  const std::string out = (dir / "no-such-folder" / "shared.js").string();
  FILE* pipe = popen((std::string(EQUIPOT_MAKE_SHARED_JS) + " " + out + " 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) said += buffer;
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(said.find(out), std::string::npos) << said;
}

}  // namespace
