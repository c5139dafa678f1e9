#pragma once
// The display of a run without a window: the framebuffer is all there is.

#include "gfx/null_display.h"
#include "pc/signal_flag.h"

namespace host {

class HeadlessDisplay : public gfx::NullDisplay {
 public:
  void Refresh(const gfx::Framebuffer&) override { pc::ExitIfSignalled(); }
};

}  // namespace host
