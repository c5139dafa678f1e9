#include "web/picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/lesson_link.h"
#include "web/browser.h"
#include "web/png_encoder.h"

namespace web {

namespace {

constexpr char kPictureFile[] = "/picture.png";

// The picture goes to the page's file system, and from there to the page.
host::WriteResult Write(const gfx::Framebuffer& screen, int scale = 1) {
  host::WriteResult result{kPictureFile, ""};
  std::FILE* f = std::fopen(kPictureFile, "wb");
  const std::vector<uint8_t> bytes = EncodePng(screen, scale);
  const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (!(f && std::fclose(f) == 0 && written)) {
    result.error = std::strerror(errno);
  }
  return result;
}

}  // namespace

void SavePicture(int scale) {
  if (Write(gfx::Screen(), scale)) OfferDownload(kPictureFile, "", "image/png");
}

host::WriteResult OfferShot(const std::string& path, const gfx::Framebuffer& screen) {
  host::WriteResult written = Write(screen);
  if (!written) return written;
  const std::string name = std::filesystem::path(path).filename().string();
  OfferPicture(kPictureFile, host::IsPlainPictureName(name) ? name : "shot.png");
  return written;
}

}  // namespace web
