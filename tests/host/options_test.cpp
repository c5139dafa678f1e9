// The command line and where the resources are looked for.
#include "host/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "pc/lesson_words.h"
#include "pc/replay_script.h"
#include "tests/support/test_files.h"

namespace {

// Fixes which command lines host::ParseOptions accepts, the values it stores and the exact words
// of each refusal, then what the help text says and where resources are looked for. A parse gives
// either options or an error, so options has to be tested before it is read. The help tests build
// what they look for from the option table and the limits in pc, so a limit changed without its
// help text fails here. The tests share no state.
TEST(Options, GoodCommandLines) {
  // One line mixes "--opt value" with "--opt=value", and has all that --pace, --scale and
  // --fullscreen depend on: a replay and --show.
  const auto p =
      host::ParseOptions({"--replay", "s.txt", "--screenshot", "o.png", "--show", "--scale", "3",
                          "--fullscreen", "--resources", "/r", "--pace=50"});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ(p.options->replay, "s.txt");
  EXPECT_EQ(p.options->screenshot, "o.png");
  EXPECT_TRUE(p.options->show);
  EXPECT_EQ(p.options->scale, 3);
  EXPECT_TRUE(p.options->fullscreen);
  EXPECT_EQ(p.options->resources, "/r");
  EXPECT_EQ(p.options->pace_ms, 50);
  EXPECT_TRUE(p.options->pace_given);
  // pace_given tells a pace the user typed from the default, which pace_ms alone could not do.
  EXPECT_FALSE(host::ParseOptions({"--replay", "s.txt", "--show"}).options->pace_given);
  EXPECT_EQ(host::ParseOptions({"--link", "l.txt"}).options->link, "l.txt");
  // A link is a value like any other, '#' and '&' and all.
  EXPECT_EQ(host::ParseOptions({"--replay", "https://e.org/equipot.html#lesson=a&pace=5"})
                .options->replay,
            "https://e.org/equipot.html#lesson=a&pace=5");
  EXPECT_TRUE(host::ParseOptions({"--help"}).options->help);
  // 0 lies outside the 1 to 16 that --scale accepts, so it can only mean that no scale was given.
  EXPECT_EQ(host::ParseOptions({}).options->scale, 0);
  EXPECT_EQ(host::ParseOptions({}).options->screenshot_scale, 1);
  EXPECT_EQ(host::ParseOptions({"--screenshot", "a.png", "--screenshot-scale", "4"})
                .options->screenshot_scale,
            4);
  // --opt=value is --opt value; the value may hold '=' itself.
  const auto eq = host::ParseOptions({"--scale=2", "--record=a=b.txt", "--screenshot=x.png"});
  ASSERT_TRUE(eq.options) << eq.error;
  EXPECT_EQ(eq.options->scale, 2);
  EXPECT_EQ(eq.options->record, "a=b.txt");
  EXPECT_EQ(eq.options->screenshot, "x.png");
}

// Every command line either does what it says or is refused with the reason.
TEST(Options, EachCommandLineIsAcceptedOrRefusedWithItsReason) {
  // error is the whole message, compared exactly, so rewording one in the parser means changing
  // its rows here.
  struct Case {
    std::vector<std::string> args;
    std::string error;  // "" accepted
  };
  // The rows also settle finer points. A word that starts with "--" is not taken as a value, so
  // "--replay --show" lacks its file, but "-1" after --pace is taken and then refused for its
  // range. "=value" is split off long names only: "--frobnicate=1" is reported as '--frobnicate',
  // "-h=1" whole. Repeats are counted by spelling. Table order, not typing order, picks the
  // reason: with "--fullscreen --scale 2 --replay s", --scale is blamed though --fullscreen came
  // first.
  const std::vector<Case> cases = {
      {{"--replay", "s.txt"}, ""},
      {{"--replay=s.txt", "--screenshot=o.png"}, ""},
      {{"--replay", "s.txt", "--show", "--pace", "0", "--scale", "2", "--fullscreen"}, ""},
      {{"--record", "lesson.txt", "--scale", "2", "--screenshot", "end.png"}, ""},
      {{"--fullscreen"}, ""},
      {{"--replay", "s.txt", "--screenshot", "big.png", "--screenshot-scale", "4"}, ""},
      {{"--screenshot=big.png", "--screenshot-scale=16"}, ""},
      {{"--screenshot-scale", "2"},
       "--screenshot-scale scales the picture of --screenshot, which is not given"},
      {{"--screenshot", "a.png", "--screenshot-scale", "0"},
       "--screenshot-scale takes a whole number from 1 to 16, not '0'"},
      {{"--screenshot", "a.png", "--screenshot-scale", "17"},
       "--screenshot-scale takes a whole number from 1 to 16, not '17'"},
      {{"--screenshot", "a.png", "--screenshot-scale", "1.5"},
       "--screenshot-scale takes a whole number from 1 to 16, not '1.5'"},
      {{"--screenshot", "a.png", "--screenshot-scale"}, "--screenshot-scale needs a number"},
      {{"--help", "--pace", "5"}, ""},  // help says its piece whatever comes with it
      {{"--version", "--show"}, ""},    // and so does the version
      // Options that would do nothing in the mode chosen.
      {{"--pace", "50"}, "--pace goes with --show: it paces a replay shown in the window"},
      {{"--replay", "s.txt", "--pace=50"},
       "--pace goes with --show: it paces a replay shown in the window"},
      {{"--show"}, "--show goes with --replay"},
      {{"--replay", "s.txt", "--scale", "2"},
       "--scale sets the window, and a replay without --show has none"},
      {{"--replay", "s.txt", "--fullscreen"},
       "--fullscreen sets the window, and a replay without --show has none"},
      {{"--replay", "s.txt", "--record", "r.txt"},
       "--record records a live session; it does not go with --replay"},
      // Values: missing, empty, out of range, given to a flag.
      {{"--scale"}, "--scale needs a number"},
      {{"--scale", "0"}, "--scale takes a whole number from 1 to 16, not '0'"},
      {{"--scale=2x"}, "--scale takes a whole number from 1 to 16, not '2x'"},
      {{"--scale", "99"}, "--scale takes a whole number from 1 to 16, not '99'"},
      {{"--pace", "-1", "--show", "--replay", "s"},
       "--pace takes a whole number from 0 to 60000, not '-1'"},
      {{"--replay"}, "--replay needs a lesson file or link"},
      {{"--replay", "--show"}, "--replay needs a lesson file or link"},
      {{"--resources"}, "--resources needs a directory"},
      {{"--screenshot", ""}, "--screenshot needs a file name, not an empty one"},
      {{"--record="}, "--record needs a file name, not an empty one"},
      {{"--replay", ""}, "--replay needs a lesson file or link, not an empty one"},
      {{"--link"}, "--link needs a lesson file"},
      {{"--link", "a", "--replay", "b"},
       "--link prints a lesson's link and runs nothing; it goes with no other option"},
      {{"--show", "--link", "a"},
       "--link prints a lesson's link and runs nothing; it goes with no other option"},
      {{"--resources="}, "--resources needs a directory, not an empty one"},
      {{"--show=yes"}, "--show takes no value"},
      {{"--replay", "a", "--replay", "b"}, "--replay is given twice"},
      {{"-h", "-h"}, "-h is given twice"},
      {{"-h", "--help"}, ""},  // two spellings, each given once
      {{"-h=1"}, "unknown option '-h=1'"},
      // Where two options are refused, the first in the table says why.
      {{"--replay", "s", "--pace", "5", "--scale", "2"},
       "--pace goes with --show: it paces a replay shown in the window"},
      {{"--record", "r", "--replay", "s", "--pace", "5"},
       "--pace goes with --show: it paces a replay shown in the window"},
      {{"--scale", "2", "--link", "a"},
       "--link prints a lesson's link and runs nothing; it goes with no other option"},
      {{"--record", "r", "--fullscreen", "--scale", "2", "--replay", "s"},
       "--scale sets the window, and a replay without --show has none"},
      {{"--record", "r", "--fullscreen", "--replay", "s"},
       "--fullscreen sets the window, and a replay without --show has none"},
      // What is not an option is called what it is.
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frobnicate=1"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"lesson.txt"},
       "stray argument 'lesson.txt': equipot takes options only (to replay a script: --replay "
       "lesson.txt)"},
      {{"--replay", "s.txt", "extra"},
       "stray argument 'extra': equipot takes options only (to replay a script: --replay extra)"},
      {{""}, "stray argument '': equipot takes options only"},
      {{"-"}, "stray argument '-': equipot takes options only (to replay a script: --replay -)"},
      {{"\x1b[2J"},
       "stray argument '\\x1b[2J': equipot takes options only (to replay a script: "
       "--replay \\x1b[2J)"},
  };
  for (const Case& c : cases) {
    const auto p = host::ParseOptions(c.args);
    // Brackets show where each argument starts and ends, so an empty one is visible as "[]" in a
    // failure message.
    std::string line;
    for (const auto& a : c.args) line += "[" + a + "]";
    if (c.error.empty()) {
      EXPECT_TRUE(p.options) << line << ": " << p.error;
    } else {
      // EXPECT rather than ASSERT lets the remaining rows run after one fails.
      EXPECT_FALSE(p.options) << line;
      EXPECT_EQ(p.error, c.error) << line;
    }
  }
}

TEST(Options, HelpStatesTheScriptLimits) {
  const std::string help = host::HelpText();
  // The number is looked for together with its unit, so the same digits elsewhere in the help do
  // not count.
  EXPECT_NE(help.find(std::to_string(pc::kMaxScriptBytes) + " bytes"), std::string::npos);
  EXPECT_NE(help.find(std::to_string(pc::kMaxLineBytes) + " bytes a line"), std::string::npos);
  EXPECT_NE(help.find("FILE.recording"), std::string::npos);
  // The lesson words' limits, as the workbench's layout and keypad set them.
  const app::Box& area = pc::lesson::kChargeArea;
  // Makes a string of the form "x 10..20, y 30..40" from the box's own corners, which the help
  // must hold word for word.
  const std::string charges = "x " + std::to_string(area.x1) + ".." + std::to_string(area.x2) +
                              ", y " + std::to_string(area.y1) + ".." + std::to_string(area.y2);
  EXPECT_NE(help.find(charges), std::string::npos) << charges;
  for (const int most : {pc::lesson::kMostCharge, pc::lesson::kMostPotential}) {
    // Both limits are symmetric about zero: a most of 5 would be looked for as "-5..5".
    const std::string range = std::to_string(-most) + ".." + std::to_string(most);
    EXPECT_NE(help.find(range), std::string::npos) << range;
  }
}

// --help points to the help page where the program found it.
TEST(Options, HelpPointsToTheHelpPage) {
  const std::string help = host::HelpText("/opt/x/share/equipot/help.html");
  EXPECT_NE(help.find("F1 opens the help"), std::string::npos);
  // A newline on each side means the path must have a line to itself, unwrapped and without indent
  // or punctuation.
  EXPECT_NE(help.find("\n/opt/x/share/equipot/help.html\n"), std::string::npos);
  // Called without a path, the help describes where the page lies instead of naming a file.
  EXPECT_NE(host::HelpText().find("share/equipot/help.html beside the program's bin directory"),
            std::string::npos);
}

// --help lists each form of each option of the table, once, at a line's
// start, and keeps them within a terminal's width.
TEST(Options, HelpListsTheTable) {
  const std::string help = host::HelpText();
  for (const host::Option& option : host::OptionTable()) {
    for (const host::OptionUsage* usage : {&option.usage, &option.second_usage}) {
      // An option with a single form has an empty second_usage, which has no line in the help.
      if (usage->text.empty()) continue;
      // The newline and two spaces tie the match to the start of an option's line, so a mention of
      // the same option inside another's description is not counted.
      std::string form = "\n  " + std::string(option.name);
      if (!usage->value.empty()) form += " " + std::string(usage->value);
      const size_t at = help.find(form);
      EXPECT_NE(at, std::string::npos) << form;
      // The second search starts one past the first hit. If there was no hit, npos + 1 wraps to 0
      // and the search fails again, so a missing form is reported once, as missing, and not as a
      // repeat.
      EXPECT_EQ(help.find(form, at + 1), std::string::npos) << form << " twice";
      const std::string text = host::UsageText(option, *usage, host::Markup::kPlain);
      // Plain text must come out with the backticks and opening braces of the table's markup
      // already dealt with.
      EXPECT_EQ(text.find('`'), std::string::npos) << text;
      EXPECT_EQ(text.find('{'), std::string::npos) << text;
    }
  }
  // One line is fixed in full, spacing included: two spaces, nine characters of "--pace MS" and
  // eleven spaces put the description at column 22. The wrapped lines checked below are recognised
  // by that same indent.
  EXPECT_NE(help.find("  --pace MS           with --show: pause MS milliseconds (0 to 60000)"),
            std::string::npos);
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // Only option lines and their continuation lines are measured; the help's other text may be
    // wider.
    if (!line.starts_with("  --") && !line.starts_with(std::string(22, ' '))) continue;
    // Counts characters, not bytes. In UTF-8 the bytes after a character's first have the top bits
    // 10, so they are skipped: "é" is 0xC3 0xA9, and 0xA9 & 0xC0 is 0x80, which leaves one column.
    const auto columns = std::count_if(line.begin(), line.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    EXPECT_LE(columns, 76) << line;
  }
}

// Walks down the order of preference by removing one source at a time: the option, then the
// environment's directory, then what can be found without either. The arguments of
// ResolveResourceDir after the options are the environment's value and the program's directory.
TEST(Options, ResourceDirectoryOrder) {
  host::Options o;
  o.resources = "/from/option";
  // Both are given here, so this shows that the option wins. Neither directory has to exist for
  // the name to be returned.
  EXPECT_EQ(host::ResolveResourceDir(o, "/from/env", ""), "/from/option");
  o.resources.clear();
  EXPECT_EQ(host::ResolveResourceDir(o, "/from/env", ""), "/from/env");
  // An empty environment value counts as not set, and with no program directory to search from,
  // the build's own resources are the answer.
  EXPECT_EQ(host::ResolveResourceDir(o, "", ""), EQUIPOT_RESOURCE_BUILD_DIR);

  // An installed layout: bin/equipot beside share/equipot.
  const test_files::TempDir prefix("prefix");
  const auto& root = prefix.path();
  std::filesystem::create_directories(root / "bin");
  std::filesystem::create_directories(root / "share" / "equipot");
  // A null environment value also counts as not set. share/equipot exists beside bin, so it is
  // chosen ahead of the build directory, and the result is expected as a plain path with no
  // "bin/.." in it.
  EXPECT_EQ(host::ResolveResourceDir(o, nullptr, (root / "bin").string()),
            (root / "share" / "equipot").string());
}

}  // namespace
