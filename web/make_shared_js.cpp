// Writes the page's module shared.js from the tables of web/page_contract.h:
// each group of numbers or texts as a frozen object, the resource files as a
// frozen list. So the page takes what it shares with the program from the
// program's own source.
//
//   make_shared_js OUT.js

#include <cstdio>
#include <string>
#include <string_view>

#include "os/safe_file.h"
#include "web/page_contract.h"

namespace {

// A JavaScript string literal; the tables hold plain ASCII names.
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string SharedJs() {
  namespace contract = web::contract;
  std::string js =
      "// Made at build time by tools/make_shared_js from web/page_contract.h: what the page\n"
      "// shares with the program. Not to be edited: change the program's side.\n";
  for (const contract::Numbers& group : contract::kNumbers) {
    js += "export const " + std::string(group.name) + " = Object.freeze({\n";
    for (const contract::Number& n : group.values) {
      js += "  " + std::string(n.name) + ": " + std::to_string(n.value) + ",\n";
    }
    js += "});\n";
  }
  for (const contract::Texts& group : contract::kTexts) {
    js += "export const " + std::string(group.name) + " = Object.freeze({\n";
    for (const contract::Text& t : group.values) {
      js += "  " + std::string(t.name) + ": " + Quoted(t.value) + ",\n";
    }
    js += "});\n";
  }
  js += "export const RESOURCES = Object.freeze([";
  std::string_view comma;
  for (const contract::ResourceFile& f : contract::kResourceFiles) {
    js += std::string(comma) + Quoted(std::string(f.stem) + std::string(f.extension));
    comma = ", ";
  }
  return js + "]);\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_shared_js OUT.js\n");
    return 2;
  }
  const std::string js = SharedJs();
  const os::WriteResult written = os::WriteFileSafely(argv[1], js);
  if (!written) {
    std::fprintf(stderr, "make_shared_js: %s: %s\n", argv[1], written.error.c_str());
    return 1;
  }
  return 0;
}
