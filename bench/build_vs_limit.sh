#!/usr/bin/env bash
# Each build beside the bare arithmetic it needs, for every working precision
# built: warm builds from equipot_bench*, the limits from
# equipot_limit_bench*, and for the program's precision the cold build of a
# process of its own (equipot_cold_build, the median of RUNS processes).
#
#   bench/build_vs_limit.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for suffix in "" _portable _mpfr; do
  [ -x "$build/bench/equipot_bench$suffix" ] || continue
  "$build/bench/equipot_bench$suffix" --benchmark_filter='DemoTarget100|Crowded' \
    --benchmark_repetitions=5 --benchmark_format=json > "$work/build$suffix.json" 2>/dev/null
  "$build/bench/equipot_limit_bench$suffix" --benchmark_filter='Limit' \
    --benchmark_repetitions=5 --benchmark_format=json > "$work/limit$suffix.json" 2>/dev/null
done
for field in demo crowded; do
  for _ in $(seq "$runs"); do "$build/bench/equipot_cold_build" "$field"; done > "$work/cold_$field.txt"
done
/usr/bin/python3 - "$work" <<'PY'
import json, os, statistics, sys
work = sys.argv[1]
def medians(path):
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            out[b["run_name"]] = b
    return out
def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale
print(f"{'precision':28} {'build':14} {'time ms':>9} {'limit ms':>9} {'ratio':>6}  slowest step of the limit")
for suffix in ["", "_portable", "_mpfr"]:
    bp, lp = f"{work}/build{suffix}.json", f"{work}/limit{suffix}.json"
    if not os.path.exists(bp):
        continue
    builds, limits = medians(bp), medians(lp)
    label = next(iter(limits.values())).get("label", suffix)
    cases = [("demo warm", "BM_DemoTarget100", "BM_Limit/DemoWarm/manual_time"),
             ("crowded warm", "BM_CrowdedFillsDrawnPoints", "BM_Limit/CrowdedWarm/manual_time")]
    for name, b, l in cases:
        lim = limits[l]
        steps = {k[:-3]: lim[k] for k in lim if k.endswith("_ms")}
        slow = max(steps, key=steps.get)
        slow_name = "add+round" if slow == "round" else slow
        print(f"{label:28} {name:14} {ms(builds[b]):9.2f} {ms(lim):9.2f} {ms(builds[b]) / ms(lim):6.2f}"
              f"  {slow_name} {steps[slow]:.2f} ms of {sum(steps.values()):.2f}")
    if suffix == "":
        for field, l in [("demo", "BM_Limit/DemoCold/manual_time"), ("crowded", "BM_Limit/CrowdedCold/manual_time")]:
            cold = statistics.median(float(line.split()[2]) / 1000 for line in open(f"{work}/cold_{field}.txt"))
            print(f"{label:28} {field + ' cold':14} {cold:9.2f} {ms(limits[l]):9.2f} {cold / ms(limits[l]):6.2f}")
PY
