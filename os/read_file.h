#pragma once
// Reading a file whole, with a bound on its size: the resource files, the
// fonts the build tools read, whatever else is read at once.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace os {

// The file's bytes; nullopt, with the system's reason (or "larger than N
// bytes") in *error when given, if it cannot be read or holds more than
// limit bytes.
std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& path,
                                                        size_t limit = 1 << 20,
                                                        std::string* error = nullptr);

}  // namespace os
