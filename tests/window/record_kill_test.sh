#!/usr/bin/env bash
# --record over an existing lesson, then kill -9: the old lesson is whole,
# and lesson.txt.recording holds every action up to the last button poll,
# replaying to the screen the window showed. Under Xvfb, driven by xdotool.
set -euo pipefail
equipot=$1 tool=$2
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb
printf '# the old lesson\nclick 500 15\nclick 370 255\n' >"$work/lesson.txt"
cp "$work/lesson.txt" "$work/old-lesson.txt"
start_equipot --record "$work/lesson.txt"

click 200 200                 # place, default 30
click 370 255
click 400 250                 # place
click 370 150; click 261 214; click 370 255   # ОЧИСТИТЬ 5 OK: value 5
click 290 15                  # build at 100
click 370 255
xdotool mousemove 0 0         # out of the window: the last action, a move
settle
tail -n 1 "$work/lesson.txt.recording" | grep -q '^move ' || { echo "the move out is not recorded"; exit 1; }
"$tool" shot "$wid" 2 "$work/window.png"

kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=

cmp -s "$work/lesson.txt" "$work/old-lesson.txt" || { echo "the old lesson was changed"; exit 1; }
[ -f "$work/lesson.txt.recording" ] || { echo "no lesson.txt.recording after kill -9"; exit 1; }
"$equipot" --replay "$work/lesson.txt.recording" --screenshot "$work/replayed.png"
cmp -s "$work/window.png" "$work/replayed.png" || {
  echo "the recording cut short replays to another screen"
  keep "$work/window.png" "$work/replayed.png" "$work/lesson.txt.recording"
  exit 1
}
# A new recording refuses to start over the unfinished one.
status=0
"$equipot" --record "$work/lesson.txt" 2>"$work/refused.log" || status=$?
[ $status -eq 2 ] || { echo "a second --record exited $status, not 2"; exit 1; }
grep -q "lesson.txt.recording is there already" "$work/refused.log" ||
  { echo "no word of the unfinished recording: $(cat "$work/refused.log")"; exit 1; }
echo "killed with SIGKILL: old lesson whole, $(grep -vc '^#' "$work/lesson.txt.recording") actions kept, replayed to the same screen"
