#include "os/read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace os {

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

}  // namespace os
