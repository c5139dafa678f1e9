#!/usr/bin/env bash
# The demonstration session replayed headless, as a whole process, beside
# numpy and matplotlib drawing the same line into a PNG (numpy_peer.py); both
# timed side by side by hyperfine, then the ratio of their medians.
#
#   bench/session_vs_peer.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
runs=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'click 500 15\nclick 370 255\n' > "$work/demo.txt"
hyperfine --style basic --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  -n session "$build/host/equipot --replay $work/demo.txt --screenshot $work/demo.png" \
  -n numpy "/usr/bin/python3 $here/numpy_peer.py $work/peer.png"
/usr/bin/python3 - "$work/times.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
s, n = r["session"]["median"], r["numpy"]["median"]
print(f"session {s * 1000:.1f} ms, numpy with matplotlib {n * 1000:.0f} ms: {n / s:.0f} times faster")
PY
