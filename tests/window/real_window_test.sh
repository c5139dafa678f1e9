#!/usr/bin/env bash
# The program in a real window under Xvfb, driven by a real pointer through
# xdotool at a scale of 2: demonstration, OK on the potential keypad, the
# build. The window's picture, scaled back, must equal what --replay makes of
# the same clicks; the idle program must not burn a core; closing the window
# the way a window manager does must end it with exit code 0.
set -euo pipefail
equipot=$1 tool=$2
work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

"$equipot" --scale 2 >"$work/out.log" 2>"$work/err.log" &
app=$!
wid=
for _ in $(seq 100); do
  wid=$("$tool" find equipot 2>/dev/null) && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window"; cat "$work/err.log"; exit 1; }
sleep 0.5

# Screen pixel (x, y) is window pixel (2x, 2y)..(2x+1, 2y+1).
click() {
  xdotool mousemove --window "$wid" $(($1 * 2 + 1)) $(($2 * 2 + 1))
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.3
}

ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
# Waits until the program has been idle for a second (the build is over).
wait_idle() {
  local before after
  for _ in $(seq 120); do
    before=$(ticks); sleep 1; after=$(ticks)
    [ $((after - before)) -le 2 ] && return 0
  done
  echo "program never went idle"; return 1
}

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
  mkdir -p "${TEST_ARTIFACTS:-/tmp}"
  cp "$work/window.png" "${TEST_ARTIFACTS:-/tmp}/window-actual.png"
  cp "$work/replay.png" "${TEST_ARTIFACTS:-/tmp}/window-expected.png"
  exit 1
fi

"$tool" close "$wid"
code=0
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" || code=$?
app=
[ "$code" -eq 0 ] || { echo "exit code $code after the window was closed"; cat "$work/err.log"; exit 1; }
echo "real window: picture equal to the replay, exit code 0 on close"
