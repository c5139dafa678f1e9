#!/usr/bin/env bash
# The program in a real window under Xvfb, driven by a real pointer through
# xdotool at a scale of 2: demonstration, OK on the potential keypad, the
# build. The window's picture, scaled back, must equal what --replay makes of
# the same clicks; the idle program must not burn a core; closing the window
# the way a window manager does must end it with exit code 0.
set -euo pipefail
equipot=$1 tool=$2
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb
start_equipot

click 500 15    # демонстрация
click 370 255   # OK on the potential keypad
wait_idle

# Idle CPU over five seconds, in per cent of one core.
hz=$(getconf CLK_TCK)
before=$(ticks); sleep 5; after=$(ticks)
cpu=$(( (after - before) * 10000 / (5 * hz) ))
echo "idle CPU: $((cpu / 100)).$(printf '%02d' $((cpu % 100)))% of one core"
[ "$cpu" -lt 200 ] || { echo "idle program uses too much CPU"; exit 1; }

# The pointer leaves the window, so its arrow is not in the picture; on the
# way out it runs into the corner of its range, (26, 1).
xdotool mousemove 0 0
sleep 0.5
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
