#pragma once
// The display of a run without a window: the framebuffer is all there is.

#include "gfx/graphics.h"

namespace host {

class HeadlessDisplay : public gfx::Display {
 public:
  bool Open() override { return true; }
  void Close() override {}
};

}  // namespace host
