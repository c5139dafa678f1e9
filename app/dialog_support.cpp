#include "app/dialog_support.h"

#include "gfx/graphics.h"
#include "pointer/pointer_services.h"

namespace app {

void FillBar(const Box& b, int colour) {
  gfx::SetFillStyle(gfx::kSolidFill, colour);
  gfx::Bar(b.x1, b.y1, b.x2, b.y2);
}

void Outline(const Box& b) { gfx::Rectangle(b.x1, b.y1, b.x2, b.y2); }

Click PollClick() {
  Click c{0, {}};  // the status byte carries the left button's number in
  uint16_t presses = 0;
  pointer::PointerPressInfo(c.status, presses, c.press.x, c.press.y);
  if (c.status != 0) pointer::PointerWaitRelease();
  return c;
}

}  // namespace app
