#!/usr/bin/env bash
# The two ends of the program, the window closed in every modal state, and
# the signals that end a run:
# none crashes, none hangs. A close request ends the program with 0; SIGTERM
# and SIGINT end it in order with 128 + the signal's number.
set -euo pipefail
equipot=$1 tool=$2
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb

# done_with CODE: the program's end and its exit code.
done_with() { ends_with "$1"; echo "$case: exit code $1"; }

case="place, clear, then the exit button"
start_equipot; click 300 200; click 370 255; click 150 15; last_click 30 15; done_with 0

case="the charge limit"
start_equipot
for i in $(seq 18); do click $((40 + 25 * i)) 300; click 370 255; done
click 515 300; last_click 370 255
done_with 0

case="closed on the charge keypad"
start_equipot; click 300 200; "$tool" close "$wid"; done_with 0

case="closed on the potential keypad"
start_equipot; click 290 15; "$tool" close "$wid"; done_with 0

case="closed in the task dialog"
start_equipot; click 420 15; click 535 252; "$tool" close "$wid"; done_with 0

case="closed during a build"
start_equipot; click 500 15
xdotool mousemove --window "$wid" 741 511; settle
xdotool mousedown 1 mouseup 1
"$tool" end-busy "$wid" $((actions + 2)) close >/dev/null; done_with 0

case="closed with a button held"
start_equipot; xdotool mousemove --window "$wid" 601 401 mousedown 1; settle
"$tool" close "$wid"; done_with 0
xdotool mouseup 1

case="SIGTERM"
start_equipot; click 300 200; kill -TERM "$app"; done_with 143

case="SIGINT"
start_equipot; kill -INT "$app"; done_with 130
