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
  // SIGHUP: the terminal went away, which ends the run as SIGTERM does.
  for (const int signo : pc::kEndingSignals) sigaction(signo, &sa, nullptr);
  // A reader that went away makes a write fail (EPIPE), with a message.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace host
