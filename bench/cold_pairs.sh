#!/usr/bin/env bash
# The x87 and the portable build side by side as whole processes, each build
# (the demonstration and the heavy field) cold, as the program's first build
# meets it, and then warm (equipot_cold_build): PAIRS turns of one process of
# each, the one first and then the other, the order swapped every turn, all
# on the core that was the least busy over a second at the start. For each
# precision the fastest and the tenth percentile of the turns; for the two,
# the median and the quartiles of the portable's time over the x87's of the
# same turn, which a spell of load, falling on both, moves least.
#
#   bench/cold_pairs.sh [BUILD_DIR] [PAIRS]
set -euo pipefail
build=${1:-build}
pairs=${2:-100}
. "$(dirname "$0")/timing_setup.sh"
for field in demo heavy; do
  for turn in $(seq "$pairs"); do
    turn_order "$turn"
    for p in "${order[@]}"; do
      "${pin[@]}" "$(binary equipot_cold_build "$p")" "$field" >>"$work/${p}_$field.txt"
    done
  done
done
/usr/bin/python3 - "$work" <<'PY'
import re, statistics, sys
work = sys.argv[1]
def times(p, field):
    text = open(f"{work}/{p}_{field}.txt").read()
    return [(int(c), int(w)) for c, w in re.findall(r"cold (\d+) us warm (\d+) us", text)]
print("build (us)      x87 fastest  x87 p10  portable fastest  portable p10"
      "  portable / x87: median (quartiles)")
for field in ("demo", "heavy"):
    x, p = times("x87", field), times("portable", field)
    for i, kind in enumerate(("cold", "warm")):
        xs, ps = sorted(t[i] for t in x), sorted(t[i] for t in p)
        ratios = sorted(b[i] / a[i] for a, b in zip(x, p))
        q = statistics.quantiles(ratios, n=4)
        print(f"{field + ' ' + kind:15} {xs[0]:11} {xs[len(xs) // 10]:8} {ps[0]:17}"
              f" {ps[len(ps) // 10]:13}  {statistics.median(ratios):.3f} ({q[0]:.3f}-{q[2]:.3f})")
PY
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
