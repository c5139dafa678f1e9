#!/usr/bin/env bash
# Every fuzz target for SECONDS each (default 600), one after the other,
# through fuzz/run.sh; prints each target's executions and the total.
#
#   tests/soak/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
fuzz/run.sh "$seconds" 2>&1 | tee "$log" || status=$?
awk '/^== / {t = $2} /stat::number_of_executed_units/ {sub(":", "", t); n[t] = $2; s += $2}
  END {for (t in n) printf "%s: %d runs\n", t, n[t]; printf "fuzz soak: %d runs in all\n", s}' "$log"
exit "$status"
