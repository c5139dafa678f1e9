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

}  // namespace gfx
