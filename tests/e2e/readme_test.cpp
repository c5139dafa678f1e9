// The README's own demonstration: its commands, run as written, paint the
// picture the README shows (docs/demo.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_program.h"
#include "tests/support/png_reader.h"

namespace {

namespace fs = std::filesystem;

// Splits at runs of white space and knows nothing of quotes, so an argument with a space in it
// would come out as two words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(Readme, TheDemonstrationCommandPaintsTheReadmePicture) {
  std::ifstream readme(std::string(EQUIPOT_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(readme);
  // printf 'SCRIPT' > demo.txt, then build/host/equipot ARGS.
  std::string script, command;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("printf '") && line.ends_with("' > demo.txt")) {
      // Cuts the 8 characters of "printf '" from the front and the 12 of "' > demo.txt" from the
      // end, leaving what stood between the quotes.
      script = line.substr(8, line.size() - 8 - 12);
      // The command must be the very next line; if the README ends here, it stays empty and the
      // check on the number of words fails.
      std::getline(readme, command);
      break;
    }
  }
  ASSERT_FALSE(script.empty()) << "no demonstration command in the README";
  // Does printf's part: each backslash followed by n becomes one newline. Other escapes stay as
  // they are written.
  for (size_t at; (at = script.find("\\n")) != std::string::npos;) script.replace(at, 2, "\n");
  std::vector<std::string> words = Words(command);
  ASSERT_GT(words.size(), 1u);
  ASSERT_EQ(words[0], "build/host/equipot") << command;

  const std::string dir = e2e::ScratchDir("readme-demo");
  e2e::WriteFile(dir + "/demo.txt", script);
  std::vector<std::string> args(words.begin() + 1, words.end());
  for (std::string& a : args) {
    // Only words that are exactly these names move into the scratch folder, so the run neither
    // reads nor writes them in the current one.
    if (a == "demo.txt" || a == "demo.png") a = dir + "/" + a;
  }
  const auto r = e2e::RunEquipot(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto made = test_support::ReadPng(dir + "/demo.png");
  const auto shown = test_support::ReadPng(std::string(EQUIPOT_SOURCE_DIR) + "/docs/demo.png");
  ASSERT_TRUE(made && shown);
  size_t differ = 0;
  for (size_t i = 0; i < made->pixels.size(); ++i) differ += made->pixels[i] != shown->pixels[i];
  EXPECT_EQ(differ, 0u) << "docs/demo.png is not what the README's command paints";
  fs::remove_all(dir);
}

}  // namespace
