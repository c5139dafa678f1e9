// The README's option table and the man page's OPTIONS say what the option
// table says: the same options, forms and order, and a number's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/options.h"
#include "tests/support/test_files.h"

namespace {

// Checks two documents against host::OptionTable(), which is the reference here. Each test reads
// its document as lines, finds the section by its exact heading, and compares it in order with
// strings built from the pairs that Usages() returns. README rows are compared whole, descriptions
// included, while for the man page the comparison covers the tag lines, followed by searches for
// number ranges and for names in the synopsis. The documents are read from the source tree when
// the tests run, so that tree must still be where EQUIPOT_SOURCE_DIR says.
const std::string kSource = EQUIPOT_SOURCE_DIR;

// getline drops the newline and adds no entry for the one that ends the text: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each usage of each option, in the table's order.
std::vector<std::pair<const host::Option*, const host::OptionUsage*>> Usages() {
  // The pairs point into the table's own entries, so the table must outlive this list.
  std::vector<std::pair<const host::Option*, const host::OptionUsage*>> usages;
  for (const host::Option& option : host::OptionTable()) {
    usages.emplace_back(&option, &option.usage);
    // An empty text means the option has one form only. Otherwise both pairs carry the same
    // option, which makes two neighbouring rows.
    if (!option.second_usage.text.empty()) usages.emplace_back(&option, &option.second_usage);
  }
  return usages;
}

// With lower set, the value alone changes case: name "--scale" and value "N" give "--scale n". An
// alias follows after a comma, without the value.
std::string Form(const host::Option& option, const host::OptionUsage& usage, bool lower) {
  std::string value(usage.value);
  if (lower) std::transform(value.begin(), value.end(), value.begin(), ::tolower);
  std::string form = std::string(option.name) + (value.empty() ? "" : " " + value);
  if (!option.alias.empty()) form += ", " + std::string(option.alias);
  return form;
}

// The value shares the name's backticks and keeps its case, as in "`--scale N`"; an alias gets
// backticks of its own.
std::string ReadmeRow(const host::Option& option, const host::OptionUsage& usage) {
  std::string form = "`" + std::string(option.name) +
                     (usage.value.empty() ? "" : " " + std::string(usage.value)) + "`";
  if (!option.alias.empty()) form += ", `" + std::string(option.alias) + "`";
  return "| " + form + " | " + host::UsageText(option, usage, host::Markup::kMarkdown) + " |";
}

// Lists both sides' entries where they part, by position.
void ExpectSameList(const std::vector<std::string>& doc, const std::vector<std::string>& table,
                    const std::string& where) {
  // Runs to the longer list's length, so surplus entries on either side show up against
  // "(nothing)". One entry left out shifts those after it, so a single omission can be reported
  // many times; the first report is the one to look at.
  for (size_t i = 0; i < std::max(doc.size(), table.size()); ++i) {
    const std::string d = i < doc.size() ? doc[i] : "(nothing)";
    const std::string t = i < table.size() ? table[i] : "(nothing)";
    if (d != t) {
      ADD_FAILURE() << where << ", entry " << i + 1 << ": it has\n  " << d
                    << "\nwhere the option table (host/options.cpp) makes\n  " << t;
    }
  }
}

TEST(OptionDocs, TheReadmeTableIsTheOptionTable) {
  const std::vector<std::string> readme = Lines(test_files::Slurp(kSource + "/README.md"));
  const auto section = std::find(readme.begin(), readme.end(), "## Options");
  ASSERT_NE(section, readme.end()) << "README.md has no '## Options'";
  // Starting at the heading keeps a table earlier in the README from being taken for this one. The
  // loop below steps past the "|---" row first, so the column titles are not compared.
  auto row = std::find_if(section, readme.end(),
                          [](const std::string& l) { return l.starts_with("|---"); });
  ASSERT_NE(row, readme.end()) << "README.md's options have no table";
  std::vector<std::string> documented;
  for (++row; row != readme.end() && row->starts_with("|"); ++row) documented.push_back(*row);
  std::vector<std::string> expected;
  for (const auto& [option, usage] : Usages()) expected.push_back(ReadmeRow(*option, *usage));
  ExpectSameList(documented, expected, "README.md's option table");
  // Prints the expected rows in full, ready to paste into the README.
  if (HasFailure()) {
    std::string table;
    for (const std::string& line : expected) table += line + "\n";
    ADD_FAILURE() << "the table as the options make it:\n" << table;
  }
}

// A man page line with its escapes of '-' undone.
std::string Unescaped(std::string s) {
  // The search resumes at the erased spot, where the '-' now stands, so "\-\-scale" loses its
  // backslashes one after the other and becomes "--scale".
  for (size_t at = s.find("\\-"); at != std::string::npos; at = s.find("\\-", at)) s.erase(at, 1);
  return s;
}

// ".BI \-\-scale " n"" is "--scale n": the font macros join their arguments.
std::string TagText(const std::string& line) {
  if (!line.starts_with(".")) return line;
  const size_t space = line.find(' ');
  const std::string macro = line.substr(0, space);
  std::string out, rest = space == std::string::npos ? "" : line.substr(space + 1);
  std::vector<std::string> args;
  // Splits at spaces except inside quotes. From `\-\-scale " n"` come the arguments `\-\-scale`
  // and ` n`; the quoted space is what parts the two once they are joined.
  for (size_t i = 0; i < rest.size();) {
    if (rest[i] == ' ') {
      ++i;
    } else if (rest[i] == '"') {
      const size_t end = rest.find('"', i + 1);
      // Without a closing quote, end is npos and the length is huge, so substr takes all that is
      // left and the next line ends the loop.
      args.push_back(rest.substr(i + 1, end - i - 1));
      i = end == std::string::npos ? rest.size() : end + 1;
    } else {
      const size_t end = std::min(rest.find(' ', i), rest.size());
      args.push_back(rest.substr(i, end - i));
      i = end;
    }
  }
  // .B puts a space between its arguments; the other macros join them directly.
  for (const std::string& a : args) out += (macro == ".B" && !out.empty() ? " " : "") + a;
  return Unescaped(out);
}

TEST(OptionDocs, TheManPageDescribesEachOptionOfTheTable) {
  const std::vector<std::string> page = Lines(test_files::Slurp(kSource + "/packaging/equipot.6"));
  const auto section = std::find(page.begin(), page.end(), ".SH OPTIONS");
  ASSERT_NE(section, page.end()) << "equipot.6 has no OPTIONS";
  std::vector<std::string> tags, bodies;
  for (auto line = section + 1; line != page.end() && !line->starts_with(".SH "); ++line) {
    if (*line == ".TP" && line + 1 != page.end()) {
      // Stepping onto the tag line here keeps it out of the body. A body is added with each tag,
      // so the same index serves both lists.
      tags.push_back(TagText(*++line));
      bodies.emplace_back();
    } else if (!bodies.empty()) {
      bodies.back() += Unescaped(*line) + "\n";
    }
  }
  std::vector<std::string> expected;
  const auto usages = Usages();
  for (const auto& [option, usage] : usages) expected.push_back(Form(*option, *usage, true));
  ExpectSameList(tags, expected, "equipot.6's OPTIONS");

  // A number's range, as the parser holds it.
  for (const auto& [option, usage] : usages) {
    const auto* number = std::get_if<host::Number>(&option->target);
    // Looked up by text, not position, so an entry out of order still has its range checked. One
    // that is missing was already reported by ExpectSameList.
    const auto tag = std::find(tags.begin(), tags.end(), Form(*option, *usage, true));
    if (!number || tag == tags.end()) continue;
    const std::string& body = bodies[static_cast<size_t>(tag - tags.begin())];
    const std::string range =
        "from " + std::to_string(number->lo) + " to " + std::to_string(number->hi);
    // The body keeps its line breaks, so the range must stand on one line of the page source:
    // "from 1 to" with "16" on the next line is not found.
    EXPECT_NE(body.find(range), std::string::npos)
        << "equipot.6 on " << *tag << " does not say '" << range << "':\n"
        << body;
  }

  // The synopsis shows every option.
  const auto synopsis = std::find(page.begin(), page.end(), ".SH SYNOPSIS");
  ASSERT_NE(synopsis, page.end());
  std::string shown;
  for (auto line = synopsis + 1; line != section && !line->starts_with(".SH "); ++line) {
    shown += Unescaped(*line) + "\n";
  }
  for (const host::Option& option : host::OptionTable()) {
    // The space before and the space or line end after make this a whole-word search; otherwise
    // "--screenshot-scale" would pass for "--screenshot".
    const std::string name = " " + std::string(option.name);
    EXPECT_TRUE(shown.find(name + " ") != std::string::npos ||
                shown.find(name + "\n") != std::string::npos)
        << "equipot.6's SYNOPSIS does not show " << option.name;
  }
}

}  // namespace
