#pragma once
// The one screen the user works on: field, grid, toolbar, status strip,
// credits line and charge glyphs, and the program's start and end.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/charge_glyph.h"
#include "app/cp866_text.h"
#include "app/layout.h"
#include "field/field_box.h"
#include "gfx/graphics.h"
#include "os/ending.h"

namespace app {

enum class ToolbarCommand : uint8_t { kExit, kClear, kBuild, kTask, kDemo };

struct ToolbarButton {
  ToolbarCommand command;
  Box bar;  // drawn
  gfx::Colour fill;
  std::string_view caption;  // code page 866
  Point caption_at;
  Box hit;  // where a click reacts; tested strictly, and not the bar
};

// The stroked caption font, registered by this name (and read from the
// resource directory's file of that name).
inline constexpr std::string_view kCaptionFontName = "bdld";

inline constexpr auto kExitCaption = Cp866(u8"выход");
inline constexpr auto kClearCaption = Cp866(u8"очистить");
inline constexpr auto kBuildCaption = Cp866(u8"построить");
inline constexpr auto kTaskCaption = Cp866(u8"задание");
inline constexpr auto kDemoCaption = Cp866(u8"демонстрация");
inline constexpr auto kCreditsLine = Cp866(u8"ПРОГРАММА ТЕРНОВАЛ 10\"Г\"");

// Left to right. Every hit area takes rows 1..29 only; the task and build
// areas reach into the gaps right of their bars, and several bars' edges
// do not react.
inline constexpr std::array<ToolbarButton, 5> kToolbar{{
    {ToolbarCommand::kExit,
     {1, 1, 72, 30},
     gfx::kLightMagenta,
     kExitCaption.view(),
     {5, 5},
     {0, 0, 72, 30}},
    {ToolbarCommand::kClear,
     {88, 1, 209, 30},
     gfx::kLightRed,
     kClearCaption.view(),
     {90, 5},
     {91, 0, 209, 30}},
    {ToolbarCommand::kBuild,
     {225, 1, 356, 30},
     gfx::kLightBlue,
     kBuildCaption.view(),
     {227, 5},
     {228, 0, 359, 30}},
    {ToolbarCommand::kTask,
     {372, 1, 463, 30},
     gfx::kLightGreen,
     kTaskCaption.view(),
     {374, 5},
     {378, 0, 469, 30}},
    {ToolbarCommand::kDemo,
     {479, 1, 640, 30},
     gfx::kLightCyan,
     kDemoCaption.view(),
     {481, 5},
     {479, 0, 640, 30}},
}};

constexpr const ToolbarButton& Button(ToolbarCommand command) {
  return kToolbar[static_cast<std::size_t>(command)];
}

inline constexpr Box kField{field::kFieldLeft, field::kFieldTop, field::kFieldRight,
                            field::kFieldBottom};
inline constexpr Box kStatusStrip{0, 400, 640, 480};
inline constexpr Point kCreditsAt{388, 460};

// Which charges a repaint draws.
enum class Charges {
  kNone,         // no glyphs
  kPlaced,       // slots 1 .. NextSlot - 1
  kWithPending,  // slots 1 .. NextSlot, the charge being placed included
};

void RedrawWorkbench(Charges charges);

// Start-up up to the main loop: charge table reset, text screen cleared,
// graphics entered and the workbench painted without charges.
void StartUp(const std::string& resource_dir);
// CloseGraph, then the process ends for the reason given (the exit button,
// the charge limit): exit code 0.
[[noreturn]] void Shutdown(os::Ending reason);

}  // namespace app
