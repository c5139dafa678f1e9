/*
 * Chooses where a new picture of the screen goes and writes it there without replacing a file.
 * SaveScreenPicture reads the environment, PicturesDirectory turns it into a directory, and
 * SaveNewPicture writes under a name that NewPictureName found free. That name is not reserved, so
 * the write itself decides whether it still is.
 */
#include "host/picture_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "pc/png_file.h"

namespace host {

namespace fs = std::filesystem;

std::string PicturesDirectory(const std::string& home, const std::string& xdg_config) {
  std::error_code ec;
  // user-dirs.dirs holds lines like XDG_PICTURES_DIR="$HOME/Pictures".
  const fs::path config = !xdg_config.empty()
                              ? fs::path(xdg_config)
                              : (home.empty() ? fs::path() : fs::path(home) / ".config");
  if (!config.empty()) {
    std::ifstream dirs(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
      const std::string key = "XDG_PICTURES_DIR=\"";
      // The size check keeps the opening quote from passing for the closing one.
      if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
      std::string value = line.substr(key.size(), line.size() - key.size() - 1);
      // With home /home/u, $HOME/Pictures becomes /home/u/Pictures. A value that is relative or no
      // directory is passed over and reading goes on.
      if (value.rfind("$HOME", 0) == 0) {
        if (home.empty()) continue;
        value = home + value.substr(5);
      }
      if (!value.empty() && value.front() == '/' && fs::is_directory(value, ec)) return value;
    }
  }
  if (!home.empty() && fs::is_directory(fs::path(home) / "Pictures", ec)) {
    return (fs::path(home) / "Pictures").string();
  }
  return ".";
}

std::string NewPictureName(const std::string& dir, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "equipot-%Y-%m-%d-%H%M%S", &local);
  std::error_code ec;
  fs::path p = fs::path(dir) / (std::string(stamp) + ".png");
  // The first duplicate gets -2, the next -3. An error from exists counts as free and ends the
  // search.
  for (int n = 2; fs::exists(p, ec); ++n) {
    p = fs::path(dir) / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  }
  return p.string();
}

os::WriteResult SaveNewPicture(const std::string& dir, std::time_t now,
                               const gfx::Framebuffer& screen) {
  os::WriteResult result;
  // A name taken between choosing it and writing gets the next one.
  for (int attempt = 0; attempt < 3; ++attempt) {
    result = pc::WritePng(NewPictureName(dir, now), screen, {.replace = false, .kept_suffix = {}});
    // The reason comes back as text, hence the comparison with strerror. Any other failure is
    // returned at once.
    if (result || result.error != std::strerror(EEXIST)) break;
  }
  return result;
}

os::WriteResult SaveScreenPicture(const gfx::Framebuffer& screen) {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return SaveNewPicture(PicturesDirectory(home ? home : "", config ? config : ""),
                        std::time(nullptr), screen);
}

}  // namespace host
