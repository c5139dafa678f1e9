/*
 * Turns the text of a driver file into a list of modes that InitGraph searches by number. The
 * first line must match the signature exactly; mode lines, empty lines and # comments may follow.
 * One malformed line refuses the whole file.
 */
#include "gfx/driver_file.h"

#include <charconv>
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

// The pointer refers into modes, so it lasts only while they are unchanged. If a number is listed
// twice, the first entry wins.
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
    // "mode 2 640 480 16" gives mode 2, 640x480 with 16 colours. A missing number, or anything
    // after the fourth, even a space, refuses the file.
    if (!ParseInt(line, m.number) || !ParseInt(line, m.width) || !ParseInt(line, m.height) ||
        !ParseInt(line, m.colours) || !line.empty()) {
      return std::nullopt;
    }
    if (m.width <= 0 || m.height <= 0 || m.colours <= 0 || info.modes.size() >= kMaxModes) {
      return std::nullopt;
    }
    info.modes.push_back(m);
  }
  // Still true only when the file was empty.
  if (first) return std::nullopt;
  return info;
}

}  // namespace gfx
