/*
 * Encodes a framebuffer as a 16-colour palette PNG in memory and writes it to a path. WritePng has
 * EncodePng finish the bytes before it calls WriteFileSafely, so a failed encoding touches no
 * file. EncodePng owns the libpng structures and buffers, while EncodeIndexed does the work that
 * libpng may abandon by a jump. PngNameFault needs no picture, so a name can be judged beforehand.
 */
#include "host/png_file.h"

#include <png.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "host/replay_script.h"

namespace host {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}
// The bytes are already in the string. A null function instead would make libpng use its own
// flush, which takes the io pointer for a FILE.
void NoFlush(png_structp) {}

// libpng reports errors by longjmp, so nothing here may need to survive one.
// row: scratch for a scaled row, made before the jump point is set.
bool EncodeIndexed(png_structp png, png_infop info, std::string* out,
                   const gfx::Framebuffer& screen, int scale, std::vector<png_byte>& row) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  // Sixteen colours fit four bits a pixel, which halves what is compressed; a
  // flat screen compresses well without filters and at a fast level.
  const auto width = static_cast<png_uint_32>(gfx::kScreenWidth * scale);
  const auto height = static_cast<png_uint_32>(gfx::kScreenHeight * scale);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 2);
  png_color palette[16];
  for (size_t i = 0; i < gfx::kVgaPalette.size(); ++i) {
    palette[i] = {gfx::kVgaPalette[i].r, gfx::kVgaPalette[i].g, gfx::kVgaPalette[i].b};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  // libpng packs two pixels into each byte, so a pixel's index must be below 16.
  png_set_packing(png);  // the rows stay one byte a pixel
  const auto n = static_cast<size_t>(scale);
  for (size_t y = 0; y < gfx::kScreenHeight; ++y) {
    const uint8_t* source = &screen.pixels[y * gfx::kScreenWidth];
    if (n == 1) {
      png_write_row(png, source);
      continue;
    }
    // At scale 3, x 0 to 2 read source[0] and 3 to 5 read source[1]; the row is then written three
    // times.
    for (size_t x = 0; x < row.size(); ++x) row[x] = source[x / n];
    for (size_t copy = 0; copy < n; ++copy) png_write_row(png, row.data());
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::optional<std::string> EncodePng(const gfx::Framebuffer& screen, int scale) {
  if (scale < 1 || scale > kMaxPngScale) return std::nullopt;
  std::string out;
  // Empty at scale 1, where rows go straight from the framebuffer.
  std::vector<png_byte> row(scale == 1 ? 0 : static_cast<size_t>(gfx::kScreenWidth * scale));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && EncodeIndexed(png, info, &out, screen, scale, row);
  // Runs after success and failure alike, with null for whatever was not created.
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!ok) return std::nullopt;
  return out;
}

WriteResult WritePng(const std::string& path, const gfx::Framebuffer& screen,
                     const SafeFileOptions& options, int scale) {
  const std::optional<std::string> bytes = EncodePng(screen, scale);
  if (!bytes) return {path, "the picture could not be encoded"};
  return WriteFileSafely(path, *bytes, options);
}

std::string PngNameFault(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Follows symbolic links, so a link is judged by its target. A lookup that fails for a reason
  // other than absence yields no fault here.
  const fs::file_status st = fs::status(path, ec);
  const bool named_file = fs::is_regular_file(st) || st.type() == fs::file_type::not_found;
  if (!named_file || EndsWithPng(path)) return {};
  return "the picture is a PNG, and a file's name must end in .png (a device or FIFO, such as "
         "/dev/stdout, takes any name)";
}

}  // namespace host
