#include "os/read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {

namespace {

// The failures, out of line: a read that goes well runs none of them, and
// the page compiles a function only when it is first called.
[[gnu::noinline]] std::nullopt_t Failed(std::string* error, int err) {
  if (error) *error = std::strerror(err);
  return std::nullopt;
}
[[gnu::noinline]] std::nullopt_t TooLarge(std::string* error, size_t limit) {
  if (error) *error = "larger than " + std::to_string(limit) + " bytes";
  return std::nullopt;
}

}  // namespace

// The system's calls themselves, not the C library's streams above them:
// no buffer between, and in the page fewer functions to compile.
std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& path, size_t limit,
                                                        std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failed(error, errno);
  std::vector<unsigned char> data;
  unsigned char buf[4096];
  for (;;) {
    // A folder opens, and fails only here.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return Failed(error, err);
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
    if (data.size() > limit) {
      ::close(fd);
      return TooLarge(error, limit);
    }
  }
  ::close(fd);
  return data;
}

}  // namespace os
