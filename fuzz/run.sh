#!/bin/sh
# Builds the fuzz targets with clang and runs each for SECONDS on its seed
# corpus. Fails if any target finds a crash, a sanitizer report, a leak, a
# hang or a broken property.
#
#   fuzz/run.sh SECONDS [TARGET...]
#
# EQUIPOT_FUZZ_BUILD names the build directory (default build-fuzz in the
# source tree). New inputs go to a scratch directory, so the seed corpus is
# left as committed; findings go to $build/fuzz/findings/.
set -eu

if [ $# -lt 1 ]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
case $seconds in
  '' | *[!0-9]*)
    echo "fuzz/run.sh: SECONDS must be a whole number, not '$seconds'" >&2
    exit 2
    ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build=${EQUIPOT_FUZZ_BUILD:-$root/build-fuzz}
targets=${*:-fuzz_stroke_font fuzz_bitmap_font fuzz_driver_file fuzz_replay_script fuzz_lesson_link fuzz_psf_font fuzz_hershey}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DEQUIPOT_FUZZ=ON \
  -DEQUIPOT_BUILD_TESTS=OFF -DEQUIPOT_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j4 --target $targets

findings=$build/fuzz/findings
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM

failed=""
for target in $targets; do
  corpus=$root/fuzz/corpus/$target
  if [ ! -d "$corpus" ]; then
    echo "fuzz/run.sh: no corpus for $target" >&2
    exit 2
  fi
  mkdir -p "$scratch/$target"
  echo "== $target: $seconds s"
  # A hang or a runaway allocation is a finding too.
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/fuzz/dict/$target.dict" -artifact_prefix="$findings/$target-" \
    -print_final_stats=1 "$scratch/$target" "$corpus" 2>"$scratch/$target.log"; then
    failed="$failed $target"
  fi
  # The summary, or the whole report when it failed.
  case " $failed " in
    *" $target "*) cat "$scratch/$target.log" >&2 ;;
    *) grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' \
      "$scratch/$target.log" || true ;;
  esac
done

if [ -n "$failed" ]; then
  echo "fuzz/run.sh: findings in:$failed (inputs in $findings)" >&2
  exit 1
fi
echo "fuzz/run.sh: no findings"
