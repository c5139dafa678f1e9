#pragma once
// Small file helpers for the tests that look at what was written, and the
// fresh temp folder each test works in.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace test_files {

// A new folder of its own under the temp folder (mkdtemp: a name no other
// run, tree or user has, nor a killed run's leftover), label in its name.
inline std::filesystem::path FreshDir(const std::string& label) {
  std::string name = (std::filesystem::temp_directory_path() / ("equipot-" + label)).string();
  name += "-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
  }
  return buf.data();
}

// A fresh folder for as long as this lives; removed with all it holds.
class TempDir {
 public:
  explicit TempDir(const std::string& label = "test") : path_(FreshDir(label)) {}
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A text's bytes, as a reader of binary files takes them.
inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names in a folder.
inline std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// lstat's st_mode: the type and permissions of the path itself; 0 if absent.
inline mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

// The mode a new file gets in this process (and its children): 0666 & ~umask.
inline mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace test_files
