#include "host/signals.h"

#include <csignal>

#include "pc/signal_flag.h"

namespace host {

namespace {

extern "C" void OnSignal(int signo) { pc::NoteSignal(signo); }

}  // namespace

void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // A reader that went away makes a write fail (EPIPE), with a message.
  std::signal(SIGPIPE, SIG_IGN);
  sigaction(SIGHUP, &sa, nullptr);  // the terminal went away: end as for SIGTERM
}

}  // namespace host
