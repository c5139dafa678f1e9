#pragma once
// Our stand-in for the graphics platform: a 640x480 framebuffer of VGA colour
// indices and the drawing operations the program uses. All state is global,
// as the program expects: colour, fill and text style carry over between calls.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/bitmap_font.h"
#include "gfx/stroke_font.h"

namespace gfx {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Standard 16-colour VGA palette indices.
enum Colour : uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

struct Rgb {
  uint8_t r, g, b;
};
// The default VGA palette, in index order; it is never changed.
extern const std::array<Rgb, 16> kVgaPalette;

constexpr int kVgaDriver = 9;
constexpr int kVgaHiMode = 2;
constexpr int kSolidFill = 1;
constexpr int kDefaultFont = 0;
constexpr int kHorizontal = 0;

struct Framebuffer {
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
  uint8_t At(int x, int y) const { return pixels[Index(x, y)]; }
  uint8_t& At(int x, int y) { return pixels[Index(x, y)]; }
  static std::size_t Index(int x, int y) { return static_cast<std::size_t>(y * kScreenWidth + x); }
};

struct TextStyle {
  int font = kDefaultFont;
  int direction = kHorizontal;
  int size = 1;
  bool operator==(const TextStyle&) const = default;
};

// The host behind the framebuffer (window or headless). InitGraph opens it;
// drawing calls Refresh() now and then so a window keeps showing progress.
class Display {
 public:
  virtual ~Display() = default;
  virtual bool Open() = 0;  // false: graphics initialisation fails
  // Why the last Open failed, as text ("" when it cannot say).
  virtual std::string OpenError() const { return {}; }
  virtual void Close() = 0;
  virtual void Refresh(const Framebuffer&) {}
};

// The one graphics state of the run: everything but the framebuffer.
struct GraphicsState {
  bool initialised = false;  // InitGraph succeeded and CloseGraph not yet called
  bool init_failed = false;  // InitGraph was called and failed
  std::string init_error;    // then: which check failed, as text for the user
  int colour = kWhite;       // lines, outlines, text
  int fill_pattern = kSolidFill;
  int fill_colour = kWhite;
  TextStyle text;
  std::string resource_dir;
  // The stroked font registered by name (the file is that name with the font
  // extension, in the resource directory): its number, and whether the file
  // has been tried and found good (it is read when first selected).
  std::string user_font_name;
  int user_font_number = 0;
  bool user_font_tried = false;
  bool user_font_loaded = false;
  // Font 0, read by InitGraph, and the registered font once it is loaded.
  std::optional<BitmapFont> bitmap_font;
  std::optional<StrokeFont> stroke_font;
  // The host's side: where the screen is shown (not owned; set before
  // InitGraph, kept by it) and the drawing operations since its last refresh.
  Display* display = nullptr;
  int ops_since_refresh = 0;
  bool operator==(const GraphicsState&) const = default;
};

void SetDisplay(Display* display);  // not owned; nullptr for none

Framebuffer& Screen();
GraphicsState& State();
// Back to the state before InitGraph and SetDisplay (for tests and a fresh run).
void ResetGraphics();

// A picture drawn apart from the program's screen: while one lives, drawing
// goes to a fresh black screen with fresh state (initialised, no display, no
// fonts); the program's graphics come back when it ends. For the icons.
class OffscreenDrawing {
 public:
  OffscreenDrawing();
  ~OffscreenDrawing();
  OffscreenDrawing(const OffscreenDrawing&) = delete;
  OffscreenDrawing& operator=(const OffscreenDrawing&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

void InitGraph(int driver, int mode, const std::string& resource_dir);
void CloseGraph();
void SetColor(int colour);
void SetFillStyle(int pattern, int colour);
void Bar(int x1, int y1, int x2, int y2);
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
void FloodFill(int x, int y, int border);
void PutPixel(int x, int y, int colour);
int InstallUserFont(std::string_view name);
void SetTextStyle(int font, int direction, int size);
void OutTextXY(int x, int y, std::string_view cp866);

}  // namespace gfx
