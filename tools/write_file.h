#pragma once
// Output of the build tools: written whole or not at all, so a failed run
// never leaves a half-written resource for the next build to take as good.

#include <string>

namespace tools {

bool WriteFileWhole(const std::string& path, const std::string& bytes);

}  // namespace tools
