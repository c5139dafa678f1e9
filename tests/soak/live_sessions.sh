#!/usr/bin/env bash
# Random live sessions in the real window under Xvfb, recorded, each ended
# at a random moment, then replayed headless: the replay's last screen must
# equal the window's last screen (--screenshot), every time.
#
#   tests/soak/live_sessions.sh EQUIPOT X11_WINDOW_TOOL [SESSIONS] [SEED]
#
# A session is up to 40 actions sent at full speed in one go (moves, left
# and right clicks on the toolbar, the field and the keypad, keys, F11 and
# F12 among them), then one ending: the window closed, SIGTERM, SIGINT or
# SIGHUP, sent at once (the program still taking what was sent) or once it
# waits; the exit button; or the demonstration and OK, ended while the
# program builds. Prints the sessions by ending, the actions recorded, and
# how many ended mid-reaction. ("Full speed" is xdotool's: its click and key
# pause between events, so presses and releases are sent apart from it.)
set -euo pipefail
equipot=$(realpath "$1") tool=$(realpath "$2") sessions=${3:-200} seed=${4:-1}
work=$(mktemp -d)
. "$(dirname "$0")/../window/lib.sh"
start_xvfb
export HOME="$work/home"
mkdir -p "$HOME/Pictures"
unset XDG_CONFIG_HOME
RANDOM=$seed

toolbar_x=(30 72 150 209 290 375 420 466 500 550 614)
keypad=("232 190" "261 190" "289 190" "232 214" "261 214" "289 214" "232 238" "261 238"
  "289 238" "232 262" "261 262" "289 262" "370 150" "370 255" "535 138" "535 252" "500 280")
keys=(a Escape Return space BackSpace F11 F12 Tab 5)
declare -A ended
actions_recorded=0 mid=0

# point: a random screen point, as window coordinates at a scale of 2.
point() {
  local x y
  case $((RANDOM % 3)) in
    0) x=${toolbar_x[RANDOM % ${#toolbar_x[@]}]} y=$((RANDOM % 30)) ;;
    1) x=$((26 + RANDOM % 589)) y=$((30 + RANDOM % 365)) ;;
    *) read -r x y <<<"${keypad[RANDOM % ${#keypad[@]}]}" ;;
  esac
  echo "$((x * 2 + 1)) $((y * 2 + 1))"
}

for s in $(seq "$sessions"); do
  rm -f "$work/live.png" "$work/rec.txt" "$work/replayed.png"
  start_equipot --record "$work/rec.txt" --screenshot "$work/live.png"
  burst=()
  for _ in $(seq $((1 + RANDOM % 40))); do
    read -r x y < <(point)
    case $((RANDOM % 10)) in
      0 | 1 | 2) burst+=(mousemove --window "$wid" "$x" "$y") ;;
      3 | 4 | 5 | 6) burst+=(mousemove --window "$wid" "$x" "$y" mousedown 1 mouseup 1) ;;
      7 | 8) burst+=(mousemove --window "$wid" "$x" "$y" mousedown 3 mouseup 3) ;;
      *) burst+=(key --delay 0 "${keys[RANDOM % ${#keys[@]}]}") ;;
    esac
  done
  # The burst may end the program itself (the exit button, the last charge).
  xdotool "${burst[@]}" 2>/dev/null || true
  how=(close TERM INT HUP settled-close settled-TERM exit-button busy-close busy-TERM)
  ending=${how[RANDOM % ${#how[@]}]}
  code=0
  case $ending in
    close) "$tool" close "$wid" 2>/dev/null || true ;;
    TERM | INT | HUP) kill -"$ending" "$app" 2>/dev/null || true; code=$((128 + $(kill -l "$ending"))) ;;
    settled-*)
      if "$tool" settle "$wid" >/dev/null 2>&1; then
        if [ "$ending" = settled-close ]; then "$tool" close "$wid"; else kill -TERM "$app"; code=143; fi
      fi ;;
    exit-button)
      xdotool mousemove --window "$wid" 61 31 mousedown 1 mouseup 1 2>/dev/null || true
      # Under a dialog the exit button does nothing: then the window is closed.
      "$tool" settle "$wid" >/dev/null 2>&1 && "$tool" close "$wid" ;;
    busy-*)
      if "$tool" settle "$wid" >/dev/null 2>&1; then
        xdotool mousemove --window "$wid" 1001 31 mousedown 1 mouseup 1 mousemove --window "$wid" 741 511
        settle
        xdotool mousedown 1 mouseup 1
        if [ "$ending" = busy-close ]; then
          verdict=$("$tool" end-busy "$wid" $((actions + 2)) close)
        else
          verdict=$("$tool" end-busy "$wid" $((actions + 2)) signal "$app" 15); code=143
        fi
        [ "$verdict" = mid-reaction ] && mid=$((mid + 1))
      fi ;;
  esac
  got=0
  wait "$app" || got=$?
  app=
  # A program that ended itself first ends with 0.
  if [ "$got" -ne "$code" ] && [ "$got" -ne 0 ]; then
    echo "session $s ($ending): exit code $got, not $code"; cat "$work/err.log"; exit 1
  fi
  [ "$got" -eq "$code" ] || ending="ended itself before $ending"
  "$equipot" --replay "$work/rec.txt" --screenshot "$work/replayed.png"
  cmp -s "$work/live.png" "$work/replayed.png" || {
    echo "session $s ($ending): the replay ends on another screen"
    keep "$work/live.png" "$work/replayed.png" "$work/rec.txt"
    exit 1
  }
  ended[$ending]=$((${ended[$ending]:-0} + 1))
  actions_recorded=$((actions_recorded + $(grep -vc '^#' "$work/rec.txt" || true)))
  [ $((s % 100)) -ne 0 ] || echo "$s sessions" >&2
done
for e in "${!ended[@]}"; do echo "$e: ${ended[$e]}"; done | sort
echo "live sessions: $sessions, $actions_recorded actions recorded, every replay on the window's last screen; $mid ended mid-reaction"
