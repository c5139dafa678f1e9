#include "os/console.h"

#include <unistd.h>

#include <cstdio>

namespace os {

void ClearTextScreen() {
  // Only a terminal has a text screen; a pipe or file gets nothing.
  if (!isatty(STDOUT_FILENO)) return;
  std::fputs("\033[H\033[2J", stdout);
  std::fflush(stdout);
}

}  // namespace os
