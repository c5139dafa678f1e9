#pragma once
// The display of a run without a window: the framebuffer is all there is.

#include "gfx/graphics.h"
#include "host/signals.h"

namespace host {

class HeadlessDisplay : public gfx::Display {
 public:
  bool Open() override { return true; }
  void Close() override {}
  void Refresh(const gfx::Framebuffer&) override { ExitIfSignalled(); }
};

}  // namespace host
