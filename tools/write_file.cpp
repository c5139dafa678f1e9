/*
 * Writes to path plus ".tmp" and renames that over path only after a successful flush; either
 * failure removes the temporary file.
 */
#include "tools/write_file.h"

#include <cstdio>
#include <fstream>

namespace tools {

bool WriteFileWhole(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write shows here too, since the stream stays failed.
    if (!file.flush()) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace tools
