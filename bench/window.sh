#!/usr/bin/env bash
# What the window costs, under a private Xvfb at a scale of 2:
#   first frame  from the process's start to the workbench in the window
#   idle CPU     over 5 s with nothing happening
#   motion CPU   while the pointer moves over the window, about 100 moves/s
#   peak RSS     of the windowed run, and of a headless run for comparison
# CPU is the process's total (every thread) in per cent of one core.
#
#   bench/window.sh [BUILD_DIR]      (default: build)
# Needs Xvfb and xdotool, and a build with the tests (for x11_window_tool).
set -euo pipefail
build=$(realpath "${1:-build}")
equipot=$build/host/equipot tool=$build/tests/x11_window_tool
[ -x "$equipot" ] && [ -x "$tool" ] || { echo "no $equipot or $tool: build first" >&2; exit 2; }

work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# -noreset: a server that resets when its last client leaves drops a client
# that connects meanwhile.
mkfifo "$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb=$!
read -r display <"$work/display"
export DISPLAY=":$display"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
now_ns() { date +%s%N; }
percent() { echo "$1 $2" | awk -v hz="$hz" '{printf "%.1f", 100 * $1 / hz / $2}'; }

: >"$work/empty.txt"
"$equipot" --replay "$work/empty.txt" --screenshot "$work/start.png"
xdotool mousemove 0 0

# First frame: the start-up screen in the window (the arrow at the driver's
# first position, 320, 240, is not compared).
read -r first_ms app < <("$tool" first-frame 2 "$work/start.png" 320 240 -- "$equipot" --scale 2) ||
  { echo "the workbench never appeared" >&2; exit 1; }
wid=$("$tool" find equipot)
"$tool" settle "$wid" >/dev/null

t0=$(ticks)
sleep 5
idle=$(percent $(($(ticks) - t0)) 5)

# Five hundred moves back and forth across the field, 10 ms apart.
moves=()
for i in $(seq 0 499); do
  x=$((80 + (i * 7) % 1100)) y=$((120 + (i * 13) % 640))
  moves+=(mousemove --window "$wid" "$x" "$y" sleep 0.01)
done
t0=$(ticks) m0=$(now_ns)
xdotool "${moves[@]}"
m1=$(now_ns)
motion_s=$(echo "$m0 $m1" | awk '{printf "%.3f", ($2 - $1) / 1e9}')
motion=$(percent $(($(ticks) - t0)) "$motion_s")
rate=$(echo "$motion_s" | awk '{printf "%.0f", 500 / $1}')
window_rss=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$app/status")
threads=$(awk '/Threads/ {print $2}' "/proc/$app/status")
"$tool" close "$wid"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
app=

headless_rss=$(/usr/bin/time -f %M "$equipot" --replay "$work/empty.txt" 2>&1 >/dev/null | tail -n 1 |
  awk '{printf "%.1f", $1 / 1024}')

echo "first frame:        $first_ms ms"
echo "idle CPU:           $idle % of one core"
echo "motion CPU:         $motion % of one core ($rate moves/s for ${motion_s} s)"
echo "peak RSS, window:   $window_rss MB ($threads threads)"
echo "peak RSS, headless: $headless_rss MB"
