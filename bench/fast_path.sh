#!/usr/bin/env bash
# The sums' fast path in one table: each of its operations and each build
# (the demonstration and the heavy field), cold and warm, over the x87 and the
# portable working precision, with the fast path and with the exact path
# alone; then the share of results the fast path left to the exact path.
# Times are the best of RUNS (repetitions in process, whole processes for
# the cold process column), which a busy machine disturbs least. The two
# precisions take turns, run by run, the one first and then the other, so
# that a spell of load falls on both; and every timing runs on the one core
# that was the least busy over a second before the start. The last column
# puts the two fast paths side by side: the median, over the runs, of the
# portable's time over the x87's of the same turn, which a spell of load
# moves less than the ratio of the best.
#
#   bench/fast_path.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-7}
. "$(dirname "$0")/timing_setup.sh"
for p in x87 portable; do
  "$(binary equipot_limit_bench "$p")" --benchmark_filter='Count/(Demo|Heavy)' \
    --benchmark_format=json >"$work/count_$p.json" 2>/dev/null
done
for run in $(seq "$runs"); do
  turn_order "$run"
  for p in "${order[@]}"; do
    "${pin[@]}" "$(binary equipot_bench "$p")" --benchmark_filter='BM_Build|Term|BM_Distance|BM_SeedGap' \
      --benchmark_format=json >"$work/${p}_$run.json" 2>/dev/null
  done
  for field in demo heavy; do
    for path in "" --exact; do
      for p in "${order[@]}"; do
        "${pin[@]}" "$(binary equipot_cold_build "$p")" "$field" $path >>"$work/cold_${p}_${field}${path}.txt"
      done
    done
  done
done
/usr/bin/python3 - "$work" "$runs" <<'PY'
import json, re, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
def times(path):
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        out[b["run_name"]] = b["real_time"] * scale
    return out
# Each name's time in each run, in run order.
t = {p: [times(f"{work}/{p}_{run}.json") for run in range(1, runs + 1)] for p in ("x87", "portable")}
def turns(p, name):
    return [r[name] for r in t[p]]
def process_cold(p, field, path):
    return [int(m.group(1)) / 1000.0 for m in
            re.finditer(r"cold (\d+) us", open(f"{work}/cold_{p}_{field}{path}.txt").read())]
def row(label, xf, xe, pf, pe):
    # Run by run: the two of one turn ran one after the other.
    ratio = statistics.median(p / x for x, p in zip(xf, pf))
    print(f"{label:26} {min(xf):8.2f} {min(xe):10.2f} {min(pf):14.2f} {min(pe):15.2f}"
          f" {min(pf) / min(xe):26.2f} {ratio:22.3f}")
header = ("x87 fast  x87 exact  portable fast  portable exact  portable fast / x87 exact"
          "  portable / x87 fast")
print(f"{'operation (ns each)':26} {header}")
for op in ("PotentialTerm", "SlopeTerm", "Distance", "SeedGap"):
    k = lambda p, path: turns(p, f"BM_{op}/{path}")
    row(op, k("x87", "Fast"), k("x87", "Exact"), k("portable", "Fast"), k("portable", "Exact"))
print()
print(f"{'build (ms)':26} {header}")
for field, cap in (("demo", "Demo"), ("heavy", "Heavy")):
    for kind in ("Warm", "Cold"):
        k = lambda p, path: [v / 1e6 for v in turns(p, f"BM_Build/{cap}{kind}{path}")]
        row(f"{field} {kind.lower()}", k("x87", "Fast"), k("x87", "Exact"), k("portable", "Fast"),
            k("portable", "Exact"))
    row(f"{field} cold process", process_cold("x87", field, ""),
        process_cold("x87", field, "--exact"), process_cold("portable", field, ""),
        process_cold("portable", field, "--exact"))
print()
print("left to the exact path (%)  terms  distances  seed gaps  trace scores")
for p in ("x87", "portable"):
    for b in json.load(open(f"{work}/count_{p}.json"))["benchmarks"]:
        g = lambda k: f"{b[k]:.3f}" if k in b else "-"
        name = b["run_name"].split("/")[1]
        print(f"{p + ' ' + name:27} {g('terms_exact_pct'):>6} {g('distances_exact_pct'):>10} "
              f"{g('gaps_exact_pct'):>10} {g('scores_exact_pct'):>13}")
PY
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
