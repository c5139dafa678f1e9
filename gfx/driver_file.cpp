#include "gfx/driver_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace gfx {

namespace {

constexpr std::string_view kMagic = "EQUIPOT VGA DRIVER 1";
constexpr size_t kMaxModes = 64;

bool ParseInt(std::string_view& rest, int& out) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), out);
  if (ec != std::errc() || end == rest.data()) return false;
  rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  return true;
}

}  // namespace

const DriverMode* DriverInfo::Find(int number) const {
  for (const DriverMode& m : modes) {
    if (m.number == number) return &m;
  }
  return nullptr;
}

std::optional<DriverInfo> ParseDriverFile(std::span<const unsigned char> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  DriverInfo info;
  bool first = true;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != kMagic) return std::nullopt;
      first = false;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    if (!line.starts_with("mode ")) return std::nullopt;
    line.remove_prefix(5);
    DriverMode m{};
    if (!ParseInt(line, m.number) || !ParseInt(line, m.width) || !ParseInt(line, m.height) ||
        !ParseInt(line, m.colours) || !line.empty()) {
      return std::nullopt;
    }
    if (m.width <= 0 || m.height <= 0 || m.colours <= 0 || info.modes.size() >= kMaxModes) {
      return std::nullopt;
    }
    info.modes.push_back(m);
  }
  if (first) return std::nullopt;
  return info;
}

std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& path, size_t limit,
                                                        std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail(std::strerror(errno));
  std::vector<unsigned char> data;
  unsigned char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    data.insert(data.end(), buf, buf + n);
    if (data.size() > limit) {
      std::fclose(f);
      return fail("larger than " + std::to_string(limit) + " bytes");
    }
  }
  const int err = errno;  // a directory opens, and fails only here
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) return fail(std::strerror(err));
  return data;
}

}  // namespace gfx
