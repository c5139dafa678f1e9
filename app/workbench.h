#pragma once
// The one screen the user works on: field, grid, toolbar, status strip,
// credits line and charge glyphs, and the program's start and end.

#include <array>
#include <cstdint>
#include <string>

namespace app {

struct Box {
  int16_t x1, y1, x2, y2;
};

struct ToolbarButton {
  Box bar;
  uint8_t fill;
  const char* caption;  // code page 866
  int16_t caption_x, caption_y;
};

// Which charges a repaint draws.
enum class Charges {
  kNone,         // no glyphs
  kPlaced,       // slots 1 .. NextSlot - 1
  kWithPending,  // slots 1 .. NextSlot, the charge being placed included
};

void RedrawWorkbench(Charges charges);
void DrawChargeGlyph(int16_t value, int16_t x, int16_t y);

// Start-up up to the main loop: charge table reset, text screen cleared,
// graphics entered and the workbench painted without charges.
void StartUp(const std::string& resource_dir);
// CloseGraph and exit code 0.
[[noreturn]] void Shutdown();

}  // namespace app
