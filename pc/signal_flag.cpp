#include "pc/signal_flag.h"

#include <csignal>

#include "os/process.h"

namespace pc {

namespace {

volatile std::sig_atomic_t g_signal = 0;

}  // namespace

void NoteSignal(int signo) { g_signal = signo; }

void ExitIfSignalled() {
  if (g_signal != 0) os::ExitOnSignal(g_signal);
}

}  // namespace pc
