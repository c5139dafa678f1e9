#include "host/signals.h"

#include <csignal>

#include "os/process.h"

namespace host {

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnSignal(int signo) { g_signal = signo; }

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

void ExitIfSignalled() {
  if (g_signal != 0) os::ExitOnSignal(g_signal);
}

}  // namespace host
