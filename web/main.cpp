// equipot in the browser: the page's program. Serves one session after
// another, each from a fresh start, as the page asks for them.
#include <deque>

#include "pc/replay_script.h"
#include "web/browser.h"
#include "web/picture.h"
#include "web/session.h"

int main() {
  // The page reads no more of a lesson than the script parser would take
  // and one byte, so that the parser itself refuses what is too long.
  web::AttachPage(gfx::Screen(), pc::kMaxScriptBytes + 1);
  web::Command request = web::TakeCommand();
  while (request.kind != web::Command::Kind::kNewSession) {
    if (request.kind == web::Command::Kind::kSavePicture) web::SavePicture(request.scale);
    web::WaitForPage(1000);
    std::deque<pc::PointerEvent> dropped;  // no program is there to see them
    web::TakePointerEvents(dropped);
    request = web::TakeCommand();
  }
  for (;;) {
    web::Session session(request);
    request = session.Run();
  }
}
