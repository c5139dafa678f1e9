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

# ends_with CODE: waits (at most 10 s) for the program and checks its exit code.
ends_with() {
  local code=0
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then echo "$case: the program hangs"; exit 1; fi
  wait "$app" || code=$?
  settle
  app=
  [ "$code" -eq "$1" ] || { echo "$case: exit code $code, not $1"; cat "$work/err.log"; exit 1; }
  echo "$case: exit code $code"
}

case="place, clear, then the exit button"
start_equipot; click 300 200; click 370 255; click 150 15; click 30 15; ends_with 0

case="the charge limit"
start_equipot
for i in $(seq 19); do click $((40 + 25 * i)) 300; click 370 255; done
ends_with 0

case="closed on the charge keypad"
start_equipot; click 300 200; "$tool" close "$wid"; ends_with 0

case="closed on the potential keypad"
start_equipot; click 290 15; "$tool" close "$wid"; ends_with 0

case="closed in the task dialog"
start_equipot; click 420 15; click 535 252; "$tool" close "$wid"; ends_with 0

case="closed during a build"
start_equipot; click 500 15
xdotool mousemove --window "$wid" 741 511 mousedown 1 sleep 0.1 mouseup 1
"$tool" close "$wid"; ends_with 0

case="closed with a button held"
start_equipot; xdotool mousemove --window "$wid" 601 401 mousedown 1; sleep 0.3
"$tool" close "$wid"; ends_with 0
xdotool mouseup 1

case="SIGTERM"
start_equipot; click 300 200; kill -TERM "$app"; ends_with 143

case="SIGINT"
start_equipot; kill -INT "$app"; ends_with 130
