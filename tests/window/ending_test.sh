#!/usr/bin/env bash
# A live session ends where its replay ends. The window closed, or SIGTERM,
# SIGINT, SIGHUP sent, while the program is still reacting to its last
# action (the build after demonstration and OK, and a bare move): the run
# ends at its next button poll, so --screenshot shows the whole reaction and
# equals what --replay makes of the recording, every run. Prints how many
# runs really ended mid-reaction (the program busy with its last action from
# before the end was sent until it ended). Under Xvfb, driven by xdotool.
set -euo pipefail
equipot=$1 tool=$2 runs=${3:-10}
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb

declare -A runs_of mid_of
# run ENDING CODE SETUP: SETUP brings the pointer next to its last action
# and sets $last (the actions up to it taken), ENDING is close or a signal.
run() {
  local ending=$1 code=$2 verdict
  rm -f "$work/live.png" "$work/rec.txt" "$work/replayed.png"
  start_equipot --record "$work/rec.txt" --screenshot "$work/live.png"
  eval "$3"
  if [ "$ending" = close ]; then
    verdict=$("$tool" end-busy "$wid" "$last" close)
  else
    verdict=$("$tool" end-busy "$wid" "$last" signal "$app" "$(kill -l "$ending")")
  fi
  case="$4, then $ending"
  ends_with "$code"
  "$equipot" --replay "$work/rec.txt" --screenshot "$work/replayed.png"
  cmp -s "$work/live.png" "$work/replayed.png" || {
    echo "$case ($verdict): the live screen is not the replay's"
    keep "$work/live.png" "$work/replayed.png" "$work/rec.txt"
    exit 1
  }
  runs_of[$4]=$((${runs_of[$4]:-0} + 1))
  [ "$verdict" = mid-reaction ] && mid_of[$4]=$((${mid_of[$4]:-0} + 1))
  return 0
}

# The build: demonstration, then OK pressed and released at once.
build='click 500 15; xdotool mousemove --window "$wid" 741 511; settle
  xdotool mousedown 1 mouseup 1; last=$((actions + 2))'
# The smallest case: one move, the readout to redraw.
move='xdotool mousemove --window "$wid" 401 401; last=$((actions + 1))'
for _ in $(seq "$runs"); do
  for ending in close:0 TERM:143 INT:130 HUP:129; do
    run "${ending%:*}" "${ending#*:}" "$build" "demonstration and OK"
    run "${ending%:*}" "${ending#*:}" "$move" "a move"
  done
done
for what in "demonstration and OK" "a move"; do
  echo "$what, then each ending: the live screen the replay's in ${runs_of[$what]} runs, ${mid_of[$what]:-0} of them ended mid-reaction"
done
[ "${mid_of[demonstration and OK]:-0}" -gt 0 ] || { echo "no run caught the build under way"; exit 1; }
