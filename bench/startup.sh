#!/usr/bin/env bash
# How long a headless run that does nothing takes to start and end
# (`equipot --replay EMPTY --screenshot OUT.png`), against the floor: a small
# C program that fills a 640x480 indexed screen and writes it as a PNG
# (startup_floor.c). Both are run in turn, RUNS times each (default 40), and
# the medians and the median of the pairs' ratios are printed.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]      (default: build, 40)
set -euo pipefail
build=$(realpath "${1:-build}") runs=${2:-40}
equipot=$build/host/equipot floor=$build/bench/startup_floor
[ -x "$equipot" ] && [ -x "$floor" ] || { echo "no $equipot or $floor: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/empty.txt"

# Wall time of one run in microseconds.
run_us() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo $(((${end/./} - ${start/./})))
}
for _ in 1 2; do  # warm-up
  "$equipot" --replay "$work/empty.txt" --screenshot "$work/a.png"
  "$floor" "$work/b.png"
done
for _ in $(seq "$runs"); do
  a=$(run_us "$equipot" --replay "$work/empty.txt" --screenshot "$work/a.png")
  b=$(run_us "$floor" "$work/b.png")
  echo "$a $b"
done >"$work/times"

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
a=$(cut -d' ' -f1 "$work/times" | median)
b=$(cut -d' ' -f2 "$work/times" | median)
ratio=$(awk '{printf "%.3f\n", $1 / $2}' "$work/times" | median)
echo "equipot, headless, nothing done: $(awk -v t="$a" 'BEGIN {printf "%.1f", t / 1000}') ms (median of $runs)"
echo "floor (fill and write a PNG):    $(awk -v t="$b" 'BEGIN {printf "%.1f", t / 1000}') ms"
echo "ratio (median of the pairs):     $ratio"
echo "libraries mapped by the headless run:"
LD_DEBUG=libs "$equipot" --replay "$work/empty.txt" 2>&1 | sed -n 's/.*calling init: /  /p'
