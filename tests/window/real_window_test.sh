#!/usr/bin/env bash
# The program in a real window under Xvfb, driven by a real pointer through
# xdotool at a scale of 2: demonstration, OK on the potential keypad, the
# build. The window's picture, scaled back, must equal what --replay makes of
# the same clicks; the program waiting for input must be blocked in its wait;
# closing the window the way a window manager does must end it with exit
# code 0.
set -euo pipefail
equipot=$1 tool=$2
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb
start_equipot

click 500 15    # демонстрация
click 370 255   # OK on the potential keypad

# Idle is a state: once the window says the program waits for input, every
# thread of it is asleep, the main one in poll (syscall 7), woken by an event
# or a timeout of at least 50 ms. (A thread is looked at until it is seen so:
# one just woken by its timeout, or kept from a busy core, is running.)
blocked() {
  local t syscall
  for t in /proc/"$app"/task/*; do
    [ "$(cut -d' ' -f3 "$t/stat")" = S ] || return 1
  done
  read -r -a syscall <"/proc/$app/syscall"
  [ "${syscall[0]}" = 7 ] && [ $((syscall[3])) -ge 50 ]
}
seen=
for _ in $(seq 1000); do blocked && { seen=1; break; }; done
[ -n "$seen" ] || { echo "waiting for input, the program is not blocked: $(cat "/proc/$app/syscall")"; exit 1; }
echo "idle: blocked in poll for at most $(($(cut -d' ' -f4 "/proc/$app/syscall"))) ms, $(ls "/proc/$app/task" | wc -l) thread(s) asleep"

# The pointer leaves the window, so its arrow is not in the picture; on the
# way out it runs into the corner of its range, (26, 1).
xdotool mousemove 0 0
settle
"$tool" shot "$wid" 2 "$work/window.png"

printf 'click 500 15\nclick 370 255\nmove 0 0\n' >"$work/script.txt"
"$equipot" --replay "$work/script.txt" --screenshot "$work/replay.png"
if ! cmp -s "$work/window.png" "$work/replay.png"; then
  echo "the window's picture differs from the replayed one"
  keep "$work/window.png" "$work/replay.png"
  exit 1
fi

close_window
echo "real window: picture equal to the replay, exit code 0 on close"
