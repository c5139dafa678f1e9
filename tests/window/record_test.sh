#!/usr/bin/env bash
# A lesson recorded in the real window replays to the same final screen, and
# F12 writes the same picture as --screenshot of the same state. Under Xvfb,
# driven by xdotool at a scale of 2.
set -euo pipefail
equipot=$1 tool=$2
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb
unset XDG_CONFIG_HOME
export HOME="$work/home"
mkdir -p "$HOME/Pictures"
start_equipot --record "$work/lesson.txt"

# A lesson: two charges with typed values, one deleted, a third, a build
# of potential 50, the task dialog paged and closed.
click 200 200                 # place
click 370 150; click 261 214; click 370 255   # ОЧИСТИТЬ 5 OK: value 5
click 400 250                 # place
click 370 150; click 232 262; click 232 190; click 289 190; click 370 255  # ОЧИСТИТЬ - 1 3: -13
click 300 320                 # place, default 30
click 370 255
click 300 320 3               # right click deletes it
click 300 150                 # place, default 30
click 370 255
click 290 15                  # build
click 370 150; click 261 214; click 261 262; click 370 255   # 50
click 420 15                  # task
click 535 252; click 535 138; click 500 280

# F12: a picture of this state in ~/Pictures.
xdotool key F12
settle
shot=$(ls "$HOME"/Pictures/equipot-*.png 2>/dev/null | head -n 1)
[ -n "$shot" ] || { echo "F12 wrote no picture"; cat "$work/out.log"; exit 1; }
grep -q "$shot" "$work/out.log" || { echo "F12 did not say where the picture went"; exit 1; }

# Leave the window (the pointer runs into the corner of its range), grab it.
xdotool mousemove 0 0
settle
"$tool" shot "$wid" 2 "$work/window.png"
close_window

# The recording replays to the window's final screen.
"$equipot" --replay "$work/lesson.txt" --screenshot "$work/replayed.png"
cmp -s "$work/window.png" "$work/replayed.png" || {
  echo "the recorded lesson replays to another screen"
  keep "$work/window.png" "$work/replayed.png" "$work/lesson.txt"
  exit 1
}
# Shown in the window at a (fast) human pace, it ends on the same screen,
# which stays until the window is closed.
"$equipot" --scale 2 --replay "$work/lesson.txt" --show --pace 5 --screenshot "$work/shown.png" \
  >"$work/out.log" 2>"$work/err.log" &
app=$!
wid=$("$tool" wait-window "equipot: the lesson has ended") || { echo "the shown lesson never ended"; exit 1; }
close_window
cmp -s "$work/shown.png" "$work/replayed.png" || { echo "--show ends on another screen"; exit 1; }
# F12's picture is the screen before the pointer left: the recording less its last move.
head -n -1 "$work/lesson.txt" >"$work/before-leaving.txt"
tail -n 1 "$work/lesson.txt" | grep -q '^move ' || { echo "last recorded action is not the move out"; exit 1; }
"$equipot" --replay "$work/before-leaving.txt" --screenshot "$work/state.png"
cmp -s "$shot" "$work/state.png" || {
  echo "F12's picture differs from --screenshot of the same state"
  keep "$shot" "$work/state.png"
  exit 1
}
echo "recorded lesson: $(grep -vc '^#' "$work/lesson.txt") actions, replayed to the same screen, headless and shown; F12 equals --screenshot"
