/*
 * Encodes a screen as PNG bytes and writes them out, and checks by name and file type whether a
 * PNG may go to a path.
 */
#include "pc/png_file.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "pc/replay_script.h"

namespace pc {

os::WriteResult WritePng(const std::string& path, const gfx::Framebuffer& screen,
                         const os::SafeFileOptions& options, int scale) {
  const std::vector<uint8_t> bytes = EncodePng(screen, scale);
  if (bytes.empty())
    return {path, "the picture could not be encoded at scale " + std::to_string(scale)};
  return os::WriteFileSafely(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), options);
}

std::string PngNameFault(const std::string& path) {
  namespace fs = std::filesystem;
  // With an error_code, a path that cannot be looked up shows in st's type instead of throwing;
  // only a regular file or an absent one needs the .png ending.
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  const bool named_file = fs::is_regular_file(st) || st.type() == fs::file_type::not_found;
  if (!named_file || EndsWithPng(path)) return {};
  return "the picture is a PNG, and a file's name must end in .png (a device or FIFO, such as "
         "/dev/stdout, takes any name)";
}

}  // namespace pc
