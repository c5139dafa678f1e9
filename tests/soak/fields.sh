#!/usr/bin/env bash
# Whole random fields, two builds each, over the portable precision with its
# fast path against the x87 with the exact path alone: every canvas call,
# stored point and step offset must agree. Runs JOBS processes side by side.
#
#   tests/soak/fields.sh [BUILD_DIR] [FIELDS] [FIRST_SEED]
set -euo pipefail
build=${1:-build}
fields=${2:-2000}
first=${3:-1}
jobs=${JOBS:-$(nproc)}
x87=$build/tests/soak/equipot_field_digest_x87
portable=$build/tests/soak/equipot_field_digest_portable
for b in "$x87" "$portable"; do
  [ -x "$b" ] || { echo "$b is not built (an x86 build with the portable twin)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
per=$(((fields + jobs - 1) / jobs))
for ((j = 0; j < jobs; ++j)); do
  start=$((first + j * per))
  n=$((fields - j * per < per ? fields - j * per : per))
  ((n > 0)) || break
  "$x87" "$start" "$n" --exact >"$work/x87.$j" &
  "$portable" "$start" "$n" >"$work/portable.$j" &
done
wait
cat "$work"/x87.* | sort -n >"$work/x87"
cat "$work"/portable.* | sort -n >"$work/portable"
if ! diff "$work/x87" "$work/portable" >"$work/diff"; then
  echo "fields that differ (seed charges points digest):" >&2
  head -20 "$work/diff" >&2
  exit 1
fi
echo "$(wc -l <"$work/x87") fields, two builds each: portable with its fast path = x87 exact"
