#include "web/picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "web/browser.h"
#include "web/png_encoder.h"

namespace web {

namespace {

constexpr char kPictureFile[] = "/picture.png";

// The picture goes to the page's file system, and from there to the visitor
// as a download.
host::WriteResult Offer(const gfx::Framebuffer& screen, const std::string& name) {
  host::WriteResult result{kPictureFile, ""};
  std::FILE* f = std::fopen(kPictureFile, "wb");
  const std::vector<uint8_t> bytes = EncodePng(screen);
  const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (!(f && std::fclose(f) == 0 && written)) {
    result.error = std::strerror(errno);
    return result;
  }
  OfferDownload(kPictureFile, name, "image/png");
  return result;
}

}  // namespace

void SavePicture() { Offer(gfx::Screen(), ""); }

host::WriteResult OfferShot(const std::string& path, const gfx::Framebuffer& screen) {
  const std::string name = std::filesystem::path(path).filename().string();
  return Offer(screen, name.empty() ? "shot.png" : name);
}

}  // namespace web
