/*
 * Encodes a screen as PNG into one fixed file, which each picture overwrites, and hands its path
 * to the page only after a complete write.
 */
#include "web/picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/lesson_link.h"
#include "pc/png_encoder.h"
#include "web/browser.h"

namespace web {

namespace {

constexpr char kPictureFile[] = "/picture.png";

// The picture goes to the page's file system, and from there to the page.
os::WriteResult Write(const gfx::Framebuffer& screen, int scale = 1) {
  os::WriteResult result{kPictureFile, ""};
  std::FILE* f = std::fopen(kPictureFile, "wb");
  const std::vector<uint8_t> bytes = pc::EncodePng(screen, scale);
  const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands before the test of written, so a short write still closes the file.
  if (!(f && std::fclose(f) == 0 && written)) {
    result.error = std::strerror(errno);
  }
  return result;
}

}  // namespace

void SavePicture(int scale) {
  if (Write(gfx::Screen(), scale)) OfferDownload(kPictureFile, "", "image/png");
}

os::WriteResult OfferShot(const std::string& path, const gfx::Framebuffer& screen) {
  os::WriteResult written = Write(screen);
  if (!written) return written;
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name; "out/a.png" gives
  // "a.png".
  const std::string name = path.substr(path.find_last_of('/') + 1);
  OfferPicture(kPictureFile, pc::IsPlainPictureName(name) ? name : "shot.png");
  return written;
}

}  // namespace web
