// The graphics driver file. Any bytes are read or refused without a fault.
// The modes read, written out again in the plainest form, read back the same.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/property.h"
#include "gfx/driver_file.h"

namespace {

using fuzz::Require;

// Modes are written in list order, duplicates included, so the caller can compare the two lists
// index by index.
std::string Write(const gfx::DriverInfo& info) {
  std::string text = "EQUIPOT VGA DRIVER 1\n";
  for (const gfx::DriverMode& m : info.modes) {
    text += "mode " + std::to_string(m.number) + " " + std::to_string(m.width) + " " +
            std::to_string(m.height) + " " + std::to_string(m.colours) + "\n";
  }
  return text;
}

bool SameMode(const gfx::DriverMode& a, const gfx::DriverMode& b) {
  return a.number == b.number && a.width == b.width && a.height == b.height &&
         a.colours == b.colours;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto info = gfx::ParseDriverFile(std::span<const unsigned char>(data, size));
  // Refusing the input is a valid outcome, so there is nothing more to check.
  if (!info) return 0;

  Require(info->modes.size() <= 64, "at most 64 modes");
  for (size_t i = 0; i < info->modes.size(); ++i) {
    const gfx::DriverMode& m = info->modes[i];
    Require(m.width > 0 && m.height > 0 && m.colours > 0, "a mode has a size and colours");
    const gfx::DriverMode* found = info->Find(m.number);
    // Numbers may repeat. With modes numbered 3, 5, 3, Find(3) must not point past the mode being
    // checked. At index 0 that leaves only index 0 itself, and at index 2 the earlier match still
    // passes.
    Require(found != nullptr && found <= &m && found->number == m.number,
            "a mode number finds its first mode");
  }

  const std::string text = Write(*info);
  const auto again = gfx::ParseDriverFile(std::span<const unsigned char>(
      reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  // The count is compared first because the loop below indexes both lists by the size of the
  // first.
  Require(again && again->modes.size() == info->modes.size(), "the written modes read back");
  for (size_t i = 0; i < info->modes.size(); ++i) {
    Require(SameMode(again->modes[i], info->modes[i]), "each mode reads back the same");
  }
  return 0;
}
