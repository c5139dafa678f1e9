/*
 * Keeps the last signal noted in one flag, so that ordinary code, not the handler, ends the
 * process.
 */
#include "pc/signal_flag.h"

#include <poll.h>

#include <cerrno>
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

void AwaitReadable(int fd) {
  sigset_t ending, before;
  sigemptyset(&ending);
  for (const int signo : kEndingSignals) sigaddset(&ending, signo);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  for (;;) {
    if (g_signal != 0) break;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::ppoll(&p, 1, nullptr, &before);
    // EINTR goes round again: a noted signal then breaks the loop above, while one that set no
    // flag resumes the wait.
    if (ready > 0 || (ready < 0 && errno != EINTR)) break;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ExitIfSignalled();
}

}  // namespace pc
