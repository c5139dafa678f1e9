/* The floor for a headless run's start: the least a program can do that
   fills a 640x480 indexed screen and writes it as a PNG, with libpng's
   defaults and the same format as the program's screenshots (8-bit
   palette, 16 colours). */
#include <png.h>
#include <stdio.h>

int main(int argc, char** argv) {
  static unsigned char screen[480][640];
  /* A grid of dots on black under a grey bar, like the workbench. */
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      screen[y][x] = (unsigned char)(y < 46 ? 7 : (x % 20 == 0 && y % 20 == 0) ? 8 : 0);
    }
  }
  FILE* f = fopen(argc > 1 ? argv[1] : "floor.png", "wb");
  if (!f) return 1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, f);
  png_set_IHDR(png, info, 640, 480, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i].red = palette[i].green = palette[i].blue = (png_byte)(i * 17);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < 480; ++y) png_write_row(png, screen[y]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return fclose(f) != 0;
}
