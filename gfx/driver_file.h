#pragma once
// The graphics driver file that InitGraph loads from the resource directory:
// a text file naming the modes the driver offers.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gfx {

constexpr const char* kDriverFile = "vga.drv";

struct DriverMode {
  int number, width, height, colours;
};

struct DriverInfo {
  std::vector<DriverMode> modes;
  const DriverMode* Find(int number) const;
};

// nullopt for anything but a well-formed driver file.
std::optional<DriverInfo> ParseDriverFile(std::span<const unsigned char> bytes);
// The file's bytes; nullopt, with the reason in *error when given, if it
// cannot be read or holds more than limit bytes.
std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& path,
                                                        size_t limit = 1 << 20,
                                                        std::string* error = nullptr);

}  // namespace gfx
