#!/usr/bin/env bash
# The sums' fast path in one table: each of its operations and each build
# (the demonstration and the heavy field), cold and warm, over the x87 and the
# portable working precision, with the fast path and with the exact path
# alone; then the share of results the fast path left to the exact path.
# Times are the best of RUNS (repetitions in process, whole processes for
# the cold process column), which a busy machine disturbs least.
#
#   bench/fast_path.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One core for every timing, where taskset is there.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$(($(nproc) - 1))"); fi
declare -A bench=([x87]=equipot_bench [portable]=equipot_bench_portable)
declare -A cold=([x87]=equipot_cold_build [portable]=equipot_cold_build_portable)
declare -A limit=([x87]=equipot_limit_bench [portable]=equipot_limit_bench_portable)
if [ -x "$build/bench/equipot_bench_x87" ]; then  # the program's precision is not the x87
  bench=([x87]=equipot_bench_x87 [portable]=equipot_bench)
  cold=([x87]=equipot_cold_build_x87 [portable]=equipot_cold_build)
  limit=([x87]=equipot_limit_bench_x87 [portable]=equipot_limit_bench)
fi
for p in x87 portable; do
  "${pin[@]}" "$build/bench/${bench[$p]}" --benchmark_filter='BM_Build|Term|BM_Distance|BM_SeedGap' \
    --benchmark_repetitions="$runs" --benchmark_format=json >"$work/$p.json" 2>/dev/null
  "$build/bench/${limit[$p]}" --benchmark_filter='Count/(Demo|Heavy)' \
    --benchmark_format=json >"$work/count_$p.json" 2>/dev/null
  for field in demo heavy; do
    for path in "" --exact; do
      for _ in $(seq "$runs"); do "${pin[@]}" "$build/bench/${cold[$p]}" "$field" $path; done \
        >"$work/cold_${p}_${field}${path}.txt"
    done
  done
done
/usr/bin/python3 - "$work" <<'PY'
import json, re, sys
work = sys.argv[1]
def best(path):
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        t = b["real_time"] * scale
        name = b["run_name"]
        out[name] = min(out.get(name, t), t)
    return out
def process_cold(p, field, path):
    cold = [int(m.group(1)) for m in
            re.finditer(r"cold (\d+) us", open(f"{work}/cold_{p}_{field}{path}.txt").read())]
    return min(cold) / 1000.0
t = {p: best(f"{work}/{p}.json") for p in ("x87", "portable")}
print("operation (ns each)        x87 fast  x87 exact  portable fast  portable exact  portable fast / x87 exact")
for op in ("PotentialTerm", "SlopeTerm", "Distance", "SeedGap"):
    xf, xe = t["x87"][f"BM_{op}/Fast"], t["x87"][f"BM_{op}/Exact"]
    pf, pe = t["portable"][f"BM_{op}/Fast"], t["portable"][f"BM_{op}/Exact"]
    print(f"{op:26} {xf:8.2f} {xe:10.2f} {pf:14.2f} {pe:15.2f} {pf / xe:26.2f}")
print()
print("build (ms)                 x87 fast  x87 exact  portable fast  portable exact  portable fast / x87 exact")
for field, cap in (("demo", "Demo"), ("heavy", "Heavy")):
    for kind in ("Warm", "Cold"):
        key = lambda p, path: t[p][f"BM_Build/{cap}{kind}{path}"] / 1e6
        xf, xe, pf, pe = key("x87", "Fast"), key("x87", "Exact"), key("portable", "Fast"), key("portable", "Exact")
        print(f"{field + ' ' + kind.lower():26} {xf:8.2f} {xe:10.2f} {pf:14.2f} {pe:15.2f} {pf / xe:26.2f}")
    xf, xe = process_cold("x87", field, ""), process_cold("x87", field, "--exact")
    pf, pe = process_cold("portable", field, ""), process_cold("portable", field, "--exact")
    print(f"{field + ' cold process':26} {xf:8.2f} {xe:10.2f} {pf:14.2f} {pe:15.2f} {pf / xe:26.2f}")
print()
print("left to the exact path (%)  terms  distances  seed gaps  trace scores")
for p in ("x87", "portable"):
    for b in json.load(open(f"{work}/count_{p}.json"))["benchmarks"]:
        g = lambda k: f"{b[k]:.3f}" if k in b else "-"
        name = b["run_name"].split("/")[1]
        print(f"{p + ' ' + name:27} {g('terms_exact_pct'):>6} {g('distances_exact_pct'):>10} "
              f"{g('gaps_exact_pct'):>10} {g('scores_exact_pct'):>13}")
PY
