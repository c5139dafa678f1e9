#pragma once
// A display with nothing behind it: the framebuffer is all there is. For
// tools, tests and anything else that draws without showing.

#include "gfx/graphics.h"

namespace gfx {

class NullDisplay : public Display {
 public:
  bool Open() override { return true; }
  void Close() override {}
};

}  // namespace gfx
