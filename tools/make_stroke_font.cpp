// Makes the stroked caption font "bdld" from Debian's Hershey glyphs: the
// Cyrillic letters of cyrillic.jhf at their code page 866 places, ASCII
// from the same file where it keeps its own punctuation and digits, and from
// timesr.jhf (the same serif design) for the Latin letters and the rest.
// Those two files sit the period, comma, colon and semicolon three units
// above the baseline, where they read as middle dots; cyrilc_1.jhf has the
// same design's marks on the baseline, so those four come from it.
//
//   make_stroke_font HERSHEY_DIR OUT.font

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/stroke_font.h"
#include "os/read_file.h"
#include "os/safe_file.h"
#include "tools/hershey.h"

namespace {

constexpr const char* kCyrillicFile = "cyrillic.jhf";
constexpr const char* kLatinFile = "timesr.jhf";
constexpr const char* kMarksFile = "cyrilc_1.jhf";

// All three files hold the glyphs of ASCII 32..127 in code order.
constexpr int kFirstSlot = 32;
constexpr int kSlotCount = 96;

// Three pixels for five Hershey units, both ways: the widest caption
// ("демонстрация") and the longest task line then stay inside their boxes,
// and capital to descender (28 units, 17 pixels) leaves lines 20 pixels apart
// clear of each other.
constexpr double kPixelsPerUnit = 3.0 / 5.0;
// The cell's top is 5 units above the capitals (-12), room for the breve of
// Й and the dots of Ё; its bottom is the descenders' (16).
constexpr double kCellTop = -17;
constexpr double kCellBottom = 16;
constexpr double kCapitalTop = -12;
constexpr double kLowerTop = -5;
constexpr double kBaseline = 9;

// Where cyrillic.jhf keeps each letter: the ASCII slot standing for it.
struct Letter {
  uint8_t cp866;
  char slot;
};
constexpr Letter kLetters[] = {
    {0x80, 'A'},  // А
    {0x81, 'B'},  // Б
    {0x82, 'V'},  // В
    {0x83, 'G'},  // Г
    {0x84, 'D'},  // Д
    {0x85, '['},  // Е
    {0x86, 'H'},  // Ж
    {0x87, 'Z'},  // З
    {0x88, 'I'},  // И
    {0x8A, 'K'},  // К
    {0x8B, 'L'},  // Л
    {0x8C, 'M'},  // М
    {0x8D, 'N'},  // Н
    {0x8E, 'O'},  // О
    {0x8F, 'P'},  // П
    {0x90, 'R'},  // Р
    {0x91, 'S'},  // С
    {0x92, 'T'},  // Т
    {0x93, 'Y'},  // У
    {0x94, 'F'},  // Ф
    {0x95, 'X'},  // Х
    {0x96, '`'},  // Ц
    {0x97, 'J'},  // Ч
    {0x98, 'Q'},  // Ш
    {0x99, 'W'},  // Щ
    {0x9A, ']'},  // Ъ
    {0x9B, '$'},  // Ы
    {0x9C, '_'},  // Ь
    {0x9D, 'C'},  // Э
    {0x9E, 'U'},  // Ю
    {0x9F, '^'},  // Я
    {0xA0, 'a'},  // а
    {0xA1, 'b'},  // б
    {0xA2, 'v'},  // в
    {0xA3, 'g'},  // г
    {0xA4, 'd'},  // д
    {0xA5, '{'},  // е
    {0xA6, 'h'},  // ж
    {0xA7, 'z'},  // з
    {0xA8, 'i'},  // и
    {0xA9, 'e'},  // й
    {0xAA, 'k'},  // к
    {0xAB, 'l'},  // л
    {0xAC, 'm'},  // м
    {0xAD, 'n'},  // н
    {0xAE, 'o'},  // о
    {0xAF, 'p'},  // п
    {0xE0, 'r'},  // р
    {0xE1, 's'},  // с
    {0xE2, 't'},  // т
    {0xE3, 'y'},  // у
    {0xE4, 'f'},  // ф
    {0xE5, 'x'},  // х
    {0xE6, '%'},  // ц
    {0xE7, 'j'},  // ч
    {0xE8, 'q'},  // ш
    {0xE9, 'w'},  // щ
    {0xEA, '|'},  // ъ
    {0xEB, '&'},  // ы
    {0xEC, '~'},  // ь
    {0xEE, 'u'},  // ю
    {0xEF, '}'},  // я
};

// The letters the file lacks (its slots for Й and э hold copies of И and Э).
constexpr uint8_t kCapitalShortI = 0x89;  // Й
constexpr uint8_t kSmallE = 0xED;         // э
constexpr uint8_t kCapitalYo = 0xF0;      // Ё
constexpr uint8_t kSmallYo = 0xF1;        // ё

// The ASCII characters that cyrillic.jhf keeps in their own slots.
constexpr std::string_view kCyrillicFileAscii = " !\"#'()*+,-./0123456789:;<=>?@\\";
// The marks that sit on the baseline, taken from cyrilc_1.jhf's own slots.
constexpr std::string_view kBaselineMarks = ",.:;";

// A glyph in Hershey units, while it is being put together.
struct Point {
  double x, y;
};
struct Shape {
  double left = 0, right = 0;
  std::vector<std::vector<Point>> strokes;
};

Shape FromHershey(const tools::HersheyGlyph& g) {
  Shape s{static_cast<double>(g.left), static_cast<double>(g.right), {}};
  for (const auto& stroke : g.strokes) {
    auto& out = s.strokes.emplace_back();
    for (const auto& p : stroke)
      out.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
  }
  return s;
}

void Append(Shape& to, const Shape& from, double dx, double dy) {
  for (const auto& stroke : from.strokes) {
    auto& out = to.strokes.emplace_back();
    for (const Point& p : stroke) out.push_back({p.x + dx, p.y + dy});
  }
}

// The strokes of with_mark that base lacks: the diacritic of й over и.
Shape Difference(const tools::HersheyGlyph& with_mark, const tools::HersheyGlyph& base) {
  tools::HersheyGlyph mark = with_mark;
  std::erase_if(mark.strokes, [&](const auto& stroke) {
    return std::any_of(base.strokes.begin(), base.strokes.end(), [&](const auto& b) {
      return b.size() == stroke.size() &&
             std::equal(b.begin(), b.end(), stroke.begin(),
                        [](auto p, auto q) { return p.x == q.x && p.y == q.y; });
    });
  });
  return FromHershey(mark);
}

// Two dots, as the period draws its one, centred on (centre_x, y).
Shape Dieresis(const tools::HersheyGlyph& period, double centre_x, double y) {
  double top = 1e9, bottom = -1e9, sum_x = 0;
  int n = 0;
  for (const auto& stroke : period.strokes) {
    for (const auto& p : stroke) {
      top = std::min(top, double(p.y)), bottom = std::max(bottom, double(p.y));
      sum_x += p.x, ++n;
    }
  }
  const Shape dot = FromHershey(period);
  const double dot_x = n ? sum_x / n : 0, dot_y = (top + bottom) / 2;
  Shape dots;
  Append(dots, dot, centre_x - 3.5 - dot_x, y - dot_y);
  Append(dots, dot, centre_x + 3.5 - dot_x, y - dot_y);
  return dots;
}

double CentreX(const Shape& s) {
  double lo = 1e9, hi = -1e9;
  for (const auto& stroke : s.strokes) {
    for (const Point& p : stroke) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
  }
  return lo <= hi ? (lo + hi) / 2 : (s.left + s.right) / 2;
}

// э: Э brought down to the small letters' height, and narrowed as they are.
Shape SmallFromCapital(const Shape& capital) {
  constexpr double kHeight = (kBaseline - kLowerTop) / (kBaseline - kCapitalTop);
  constexpr double kWidth = 0.85;
  Shape s{capital.left * kWidth, capital.right * kWidth, {}};
  for (const auto& stroke : capital.strokes) {
    auto& out = s.strokes.emplace_back();
    for (const Point& p : stroke)
      out.push_back({p.x * kWidth, kBaseline - (kBaseline - p.y) * kHeight});
  }
  return s;
}

int ToPixels(double units) { return static_cast<int>(std::lround(units * kPixelsPerUnit)); }

// The glyph in pixels from the cell's top-left corner; false if it does not
// fit the file's signed bytes.
bool ToStrokeGlyph(const Shape& s, gfx::StrokeGlyph& out) {
  out.advance = 0;
  out.strokes.clear();
  const int advance = ToPixels(s.right - s.left);
  if (advance < 0 || advance > 255) return false;
  out.advance = static_cast<uint8_t>(advance);
  for (const auto& stroke : s.strokes) {
    std::vector<gfx::StrokePoint> pixels;
    for (const Point& p : stroke) {
      const int x = ToPixels(p.x - s.left), y = ToPixels(p.y - kCellTop);
      if (x < -128 || x > 127 || y < -128 || y > 127) return false;
      const gfx::StrokePoint q{static_cast<int8_t>(x), static_cast<int8_t>(y)};
      // Rounding may land neighbours on one pixel; the line between is that pixel.
      if (!pixels.empty() && pixels.back().x == q.x && pixels.back().y == q.y) continue;
      pixels.push_back(q);
    }
    if (pixels.empty()) continue;
    if (pixels.size() == 1) pixels.push_back(pixels.front());  // a dot
    // The file holds at most 255 points a stroke; longer ones go in pieces
    // that share their joints.
    for (size_t start = 0; start + 1 < pixels.size(); start += 254) {
      const size_t end = std::min(pixels.size(), start + 255);
      out.strokes.emplace_back(pixels.begin() + static_cast<std::ptrdiff_t>(start),
                               pixels.begin() + static_cast<std::ptrdiff_t>(end));
    }
  }
  return out.strokes.size() <= 255;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "make_stroke_font: %s\n", message.c_str());
  return 1;
}

std::optional<std::vector<tools::HersheyGlyph>> ReadJhf(const std::string& path,
                                                        std::string& error) {
  const auto bytes = os::ReadWholeFile(path, 1 << 20);
  if (!bytes) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  auto glyphs = tools::ParseJhf(text, error);
  if (!glyphs) {
    error = path + ": " + error;
    return std::nullopt;
  }
  if (glyphs->size() < kSlotCount) {
    error = path + ": " + std::to_string(glyphs->size()) + " glyphs, expected " +
            std::to_string(kSlotCount) + " (ASCII 32..127)";
    return std::nullopt;
  }
  return glyphs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: make_stroke_font HERSHEY_DIR OUT.font");
  const std::string dir = argv[1], out_path = argv[2];
  std::string error;
  const auto cyrillic = ReadJhf(dir + "/" + kCyrillicFile, error);
  if (!cyrillic) return Fail(error);
  const auto latin = ReadJhf(dir + "/" + kLatinFile, error);
  if (!latin) return Fail(error);
  const auto marks = ReadJhf(dir + "/" + kMarksFile, error);
  if (!marks) return Fail(error);
  const auto from_cyrillic = [&](char slot) -> const tools::HersheyGlyph& {
    return (*cyrillic)[static_cast<size_t>(slot - kFirstSlot)];
  };

  std::vector<Shape> shapes(256);
  std::vector<bool> present(256, false);
  const auto put = [&](uint8_t code, Shape shape) {
    shapes[code] = std::move(shape);
    present[code] = true;
  };
  for (int c = kFirstSlot; c < kFirstSlot + kSlotCount - 1; ++c) {  // 127 is no character
    const bool own = kCyrillicFileAscii.find(static_cast<char>(c)) != std::string_view::npos;
    put(static_cast<uint8_t>(c), FromHershey(own ? from_cyrillic(static_cast<char>(c))
                                                 : (*latin)[static_cast<size_t>(c - kFirstSlot)]));
  }
  for (char c : kBaselineMarks)
    put(static_cast<uint8_t>(c), FromHershey((*marks)[static_cast<size_t>(c - kFirstSlot)]));
  for (const Letter& l : kLetters) put(l.cp866, FromHershey(from_cyrillic(l.slot)));

  // Й: И with the breve of й, raised from the small letters' top to the capitals'.
  Shape short_i = FromHershey(from_cyrillic('I'));
  const Shape breve = Difference(from_cyrillic('e'), from_cyrillic('i'));
  if (breve.strokes.empty()) return Fail(std::string(kCyrillicFile) + ": й shows no breve over и");
  Append(short_i, breve, CentreX(short_i) - CentreX(breve), kCellTop - kCapitalTop);
  put(kCapitalShortI, std::move(short_i));

  put(kSmallE, SmallFromCapital(shapes[0x9D]));

  const tools::HersheyGlyph& period = from_cyrillic('.');
  Shape capital_yo = shapes[0x85];
  Append(capital_yo, Dieresis(period, CentreX(capital_yo), kCapitalTop - 3), 0, 0);
  put(kCapitalYo, std::move(capital_yo));
  Shape small_yo = shapes[0xA5];
  Append(small_yo, Dieresis(period, CentreX(small_yo), kLowerTop - 3), 0, 0);
  put(kSmallYo, std::move(small_yo));

  gfx::StrokeFont font;
  font.height = static_cast<uint8_t>(ToPixels(kCellBottom - kCellTop) + 1);
  for (size_t code = 0; code < 256; ++code) {
    if (present[code] && !ToStrokeGlyph(shapes[code], font.glyphs[code])) {
      return Fail("glyph " + std::to_string(code) + " does not fit the font file");
    }
  }
  const std::string bytes = gfx::SerializeStrokeFont(font);
  if (bytes.empty()) return Fail("the font does not fit its file format");
  const os::WriteResult written = os::WriteFileSafely(out_path, bytes);
  if (!written) return Fail("cannot write " + out_path + ": " + written.error);
  return 0;
}
