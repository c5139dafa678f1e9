#include "host/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace host {

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng reports errors by longjmp, so nothing here may need to survive one.
bool EncodeIndexed(png_structp png, png_infop info, FILE* file, const gfx::Framebuffer& screen) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, gfx::kScreenWidth, gfx::kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {gfx::kVgaPalette[i].r, gfx::kVgaPalette[i].g, gfx::kVgaPalette[i].b};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < gfx::kScreenHeight; ++y) {
    png_write_row(png, &screen.pixels[static_cast<size_t>(y) * gfx::kScreenWidth]);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const gfx::Framebuffer& screen) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  // Written beside the target and renamed, so a failed write leaves nothing behind.
  const std::string temp = path + ".part";
  File file(std::fopen(temp.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && EncodeIndexed(png, info, file.get(), screen);
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (std::fclose(file.release()) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

std::optional<gfx::Framebuffer> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  if (image.width != gfx::kScreenWidth || image.height != gfx::kScreenHeight) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Read as RGB and map back to the palette: works for indexed files and
  // for screenshots that a window system wrote as true colour.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  gfx::Framebuffer fb;
  for (size_t i = 0; i < fb.pixels.size(); ++i) {
    const png_byte* p = &rgb[i * 3];
    int found = -1;
    for (int c = 0; c < 16 && found < 0; ++c) {
      if (gfx::kVgaPalette[c].r == p[0] && gfx::kVgaPalette[c].g == p[1] &&
          gfx::kVgaPalette[c].b == p[2]) {
        found = c;
      }
    }
    if (found < 0) return std::nullopt;
    fb.pixels[i] = static_cast<uint8_t>(found);
  }
  return fb;
}

}  // namespace host
