// The help page: where the program finds it, what it says in each language
// (held to the workbench's own texts and limits), that it needs nothing but
// itself, and the desktop's opener that F1 starts on it.
#include "host/help_page.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/keypad_dialog.h"
#include "app/workbench.h"
#include "field/charge_table.h"
#include "os/cp866.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kSourceHelp = std::string(EQUIPOT_SOURCE_DIR) + "/help/help.html";

std::string Utf8(std::string_view cp866) {
  std::string out;
  for (const char c : cp866) {
    const char32_t u = os::Cp866ToUnicode(static_cast<uint8_t>(c));
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else {  // the workbench's texts stay below U+0800
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// The two languages' sections of the page.
struct Sections {
  std::string ru, en;
};
Sections Split(const std::string& page) {
  const size_t ru = page.find("<section lang=\"ru\">");
  const size_t en = page.find("<section lang=\"en\">");
  if (ru == std::string::npos || en == std::string::npos || en < ru) return {};
  return {page.substr(ru, en - ru), page.substr(en)};
}

TEST(HelpPage, SaysTheRulesInBothLanguages) {
  const std::string page = test_files::Slurp(kSourceHelp);
  ASSERT_FALSE(page.empty());
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  const Sections s = Split(page);
  ASSERT_FALSE(s.ru.empty() || s.en.empty()) << "a section of each language, Russian first";

  // What the student sees on the screen, in the workbench's own words.
  std::vector<std::string> screen_words;
  for (const app::ToolbarButton& b : app::kToolbar) screen_words.push_back(Utf8(b.caption));
  screen_words.push_back(Utf8(app::kClearLabel.view()));
  screen_words.push_back("OK");
  // The limits: the digits a clear leaves, the first value, the charge that ends it.
  const auto largest = [](int digits) {
    int n = 0;
    for (int i = 0; i < digits; ++i) n = n * 10 + 9;
    return n;
  };
  const int charge_max = largest(app::kChargeDigitLimit - 1);
  const int potential_max = largest(app::kPotentialDigitLimit - 1);
  // The keypad drawn once, for both, with every key of the workbench's.
  for (const app::Key& k : app::kKeys) {
    EXPECT_NE(page.find("<div>" + std::string(k.label) + "</div>"), std::string::npos) << k.label;
  }
  EXPECT_NE(page.find("<div class=\"readout\">" + std::to_string(field::kDefaultChargeValue)),
            std::string::npos);
  const std::vector<std::string> limits{
      "−" + std::to_string(charge_max), " " + std::to_string(charge_max) + ")",
      "−" + std::to_string(potential_max), " " + std::to_string(potential_max) + ")",
      " " + std::to_string(field::kDefaultChargeValue) + " "};
  static_assert(field::kSlotCount - 1 == 19, "the help names the nineteenth charge");

  struct Language {
    const char* name;
    const std::string& text;
    std::vector<std::string> rules;
  };
  const Language languages[] = {
      {"ru",
       s.ru,
       {"Сначала", "после цифр", "верхней половин", "правой кнопкой", "долгое нажатие",
        "девятнадцатый заряд", "завершает программу", "F1", "F11", "F12", "Светло-зелёные",
        "Светло-красные"}},
      {"en",
       s.en,
       {"first", "after the digits", "upper half", "right mouse button", "long press",
        "nineteenth charge", "ends the program", "F1", "F11", "F12", "Light green", "Light red"}},
  };
  for (const Language& l : languages) {
    for (const std::vector<std::string>* list :
         std::initializer_list<const std::vector<std::string>*>{&screen_words, &limits, &l.rules}) {
      for (const std::string& w : *list) {
        EXPECT_NE(l.text.find(w), std::string::npos) << l.name << " section lacks " << w;
      }
    }
  }
}

TEST(HelpPage, NeedsNothingButItself) {
  const std::string page = test_files::Slurp(kSourceHelp);
  for (const char* outside : {"src=", "<link", "@import", "url(", "//", "<script", "<iframe",
                              "<img", "<object", "<embed"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  // Every link is to a place on the page itself, and that place is there.
  constexpr std::string_view kHref = "href=\"";
  int links = 0;
  for (size_t at = page.find(kHref); at != std::string::npos; at = page.find(kHref, at), ++links) {
    at += kHref.size();
    const size_t end = page.find('"', at);
    ASSERT_NE(end, std::string::npos) << "an unclosed href";
    const std::string target = page.substr(at, end - at);
    ASSERT_TRUE(target.starts_with("#")) << target;
    EXPECT_NE(page.find("id=\"" + target.substr(1) + "\""), std::string::npos) << target;
  }
  EXPECT_EQ(links, 2);
}

TEST(HelpPage, FoundInstalledBesideTheProgramElseInTheBuildTree) {
  const test_files::TempDir prefix("help-prefix");
  fs::create_directories(prefix / "bin");
  // No page installed: the build tree's.
  const host::HelpPage from_tree = host::FindHelpPage((prefix / "bin").string());
  EXPECT_EQ(fs::weakly_canonical(from_tree.path), fs::weakly_canonical(kSourceHelp));
  EXPECT_EQ(from_tree.error, "");
  // Installed: that one, as an absolute path.
  fs::create_directories(prefix / "share" / "equipot");
  std::ofstream(prefix / "share" / "equipot" / "help.html") << "<!DOCTYPE html>";
  const host::HelpPage installed = host::FindHelpPage((prefix / "bin").string());
  EXPECT_EQ(installed.path, (prefix / "share" / "equipot" / "help.html").string());
  // A folder of that name is not a page.
  fs::remove(prefix / "share" / "equipot" / "help.html");
  fs::create_directories(prefix / "share" / "equipot" / "help.html");
  EXPECT_EQ(fs::weakly_canonical(host::FindHelpPage((prefix / "bin").string()).path),
            fs::weakly_canonical(kSourceHelp));
}

// The opener's stand-ins on PATH, for as long as this lives.
class StandIns {
 public:
  // alone: PATH is the stand-ins' folder alone, else it comes first.
  explicit StandIns(bool alone = false) : dir_("opener") {
    const char* path = std::getenv("PATH");
    saved_ = path ? path : "";
    setenv("PATH", (dir_.path().string() + (alone ? "" : ":" + saved_)).c_str(), 1);
  }
  ~StandIns() { setenv("PATH", saved_.c_str(), 1); }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;
  // xdg-open as this shell script.
  void Opener(const std::string& body) {
    const fs::path p = dir_ / "xdg-open";
    std::ofstream(p) << "#!/bin/sh\n" << body;
    fs::permissions(p, fs::perms::owner_all);
  }
  fs::path operator/(const std::string& name) const { return dir_ / name; }

 private:
  test_files::TempDir dir_;
  std::string saved_;
};

TEST(DesktopOpener, EachEndingIsSaidAsTheOpenerEnded) {
  struct Case {
    std::string script;  // "" for none on PATH
    std::string start_error, ended;
  };
  const Case cases[] = {
      {"exit 0\n", "", ""},
      {"exit 3\n", "", "xdg-open ended with status 3 (a tool it needs is missing)"},
      {"exit 4\n", "", "xdg-open ended with status 4 (the browser could not be started)"},
      {"exit 9\n", "", "xdg-open ended with status 9 (it failed)"},
      {"kill -TERM $$\n", "", "xdg-open was ended by signal 15"},
      {"exit 127\n", "", "xdg-open ended with status 127 (it could not be run)"},
      {"", "cannot start xdg-open: it is not on PATH (it comes with xdg-utils)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    StandIns stand_ins(/*alone=*/c.script.empty());
    if (!c.script.empty()) stand_ins.Opener(c.script);
    host::DesktopOpener opener;
    EXPECT_EQ(opener.Start("/a/help.html"), c.start_error);
    if (!c.start_error.empty()) {
      EXPECT_EQ(opener.running(), 0u);
      EXPECT_EQ(opener.Ended(true), std::nullopt);
      continue;
    }
    EXPECT_EQ(opener.Ended(true), c.ended);
    EXPECT_EQ(opener.running(), 0u);
    EXPECT_EQ(opener.Ended(), std::nullopt) << "said once";
  }
}

// An xdg-open in the folder the program was started in is never run, even
// with "." or an empty entry on PATH.
TEST(DesktopOpener, RunsNothingFromTheCurrentFolder) {
  StandIns stand_ins(/*alone=*/true);
  stand_ins.Opener("exit 0\n");
  const fs::path here = fs::current_path();
  fs::current_path(stand_ins / "");
  for (const char* path : {".", "", "::", "bin:."}) {
    setenv("PATH", path, 1);
    host::DesktopOpener opener;
    EXPECT_EQ(opener.Start("/a/help.html"),
              "cannot start xdg-open: it is not on PATH (it comes with xdg-utils)")
        << "PATH=" << path;
  }
  fs::current_path(here);
}

TEST(DesktopOpener, StartsWithoutWaitingAndHandsOverNothingOfOurs) {
  StandIns stand_ins;
  const fs::path given = stand_ins / "given", release = stand_ins / "release";
  ASSERT_EQ(::mkfifo(given.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
  // It tells its arguments, its standard input and whether it holds a
  // descriptor of ours, then waits to be let go.
  int ours[2];
  ASSERT_EQ(::pipe(ours), 0);  // not close-on-exec
  stand_ins.Opener(
      "{ echo \"$#\"; printf '%s\\n' \"$@\"; readlink /proc/$$/fd/0; "
      "[ -e /proc/$$/fd/" +
      std::to_string(ours[1]) + " ] && echo held || echo free; } >'" + given.string() +
      "'\nread -r status <'" + release.string() + "'\nexit \"$status\"\n");
  host::DesktopOpener opener;
  // A path with a space and a quote is one argument, never a shell's words.
  const std::string page = "/tmp/a page's help.html";
  ASSERT_EQ(opener.Start(page), "");
  EXPECT_EQ(opener.running(), 1u);
  std::ifstream from(given);
  std::string count, arg, stdin_link, holds;
  std::getline(from, count);
  std::getline(from, arg);
  std::getline(from, stdin_link);
  std::getline(from, holds);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, page);
  EXPECT_EQ(stdin_link, "/dev/null");
  EXPECT_EQ(holds, "free");
  // Still at work: Start returned, and Ended does not wait.
  EXPECT_EQ(opener.Ended(), std::nullopt);
  std::ofstream(release) << "0\n";
  EXPECT_EQ(opener.Ended(true), "");
  ::close(ours[0]);
  ::close(ours[1]);
}

}  // namespace
