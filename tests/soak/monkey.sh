#!/usr/bin/env bash
# The monkey under AddressSanitizer and UndefinedBehaviorSanitizer for at
# least ACTIONS actions (default 10^7): JOBS processes (default 8) of seeded
# sessions, each seed in all four shapes (the long builds ones over many
# charges, typing on both keypads), from seed 1000 up; prints the actions,
# the sessions, how many ended at the charge limit and how many built over
# more than ten charges. Builds build-sanitize/ when it is not there.
#
#   tests/soak/monkey.sh [ACTIONS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/../.."
want=${1:-10000000} jobs=${2:-8}
build=build-sanitize
if [ ! -x "$build/tests/monkey_tests" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEQUIPOT_SANITIZE=ON \
    -DEQUIPOT_BUILD_BENCH=OFF -DEQUIPOT_WERROR=ON >/dev/null
fi
cmake --build "$build" -j"$jobs" --target monkey_tests >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# About 4800 actions a seed at 1500 actions a session.
per_job=$(((want / 4800 + jobs) / jobs))
pids=()
for j in $(seq 0 $((jobs - 1))); do
  MONKEY_SESSIONS=$per_job MONKEY_SEED=$((1000 + j * per_job)) MONKEY_ACTIONS=1500 \
    "$build/tests/monkey_tests" >"$work/$j.log" 2>&1 &
  pids+=($!)
done
failed=0
for j in "${!pids[@]}"; do
  wait "${pids[$j]}" || { failed=1; echo "monkey job $j failed:"; tail -n 40 "$work/$j.log"; }
done
# Lines "monkey, SHAPE: A actions, L of S sessions at the charge limit, T built ...".
cat "$work"/*.log | awk '/^monkey, / {
    name = $0; sub(/^monkey, /, "", name); sub(/:.*/, "", name)
    rest = $0; sub(/^[^:]*: /, "", rest); split(rest, w, " ")
    act[name] += w[1]; lim[name] += w[3]; ses[name] += w[5]; ten[name] += w[11]
  }
  END {
    for (k in act) {
      printf "%s: %d actions, %d sessions, %d at the charge limit, %d built over more than ten charges\n",
        k, act[k], ses[k], lim[k], ten[k]
      all += act[k]; n += ses[k]
    }
    printf "monkey soak: %d actions in %d sessions\n", all, n
  }'
exit "$failed"
