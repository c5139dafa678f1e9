#!/usr/bin/env bash
# A machine without the test libraries and MPFR builds the program, says
# which parts it left out, and the program draws the demonstration as the
# full build does; asked for a part whose library is missing, the
# configuration stops and names it.
#
#   lean_build_test.sh CMAKE SOURCE_DIR GENERATOR BUILD_TYPE CXX_COMPILER EQUIPOT
# (EQUIPOT: the full build's program)
set -euo pipefail
cmake=$1 source=$2 generator=$3 build_type=$4 cxx=$5 full_program=$6
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_MPFR=ON)
configure() {
  local dir=$1
  shift
  "$cmake" -S "$source" -B "$scratch/$dir" -G "$generator" -DCMAKE_BUILD_TYPE="$build_type" \
    -DCMAKE_CXX_COMPILER="$cxx" -DEQUIPOT_WERROR=ON "$@" >"$scratch/$dir.log" 2>&1
}

# Each part asked for by name, with its library hidden: the configuration
# fails and the error names what is missing.
while IFS='|' read -r setting expected; do
  if configure required "${hidden[@]}" "$setting"; then
    fail "$setting configured without its library"
  elif ! grep -qF "$expected" "$scratch/required.log"; then
    fail "$setting: the error does not name '$expected':"
    cat "$scratch/required.log" >&2
  fi
  rm -rf "$scratch/required"
done <<'CASES'
-DEQUIPOT_BUILD_TESTS=ON|CMAKE_DISABLE_FIND_PACKAGE_GTest
-DEQUIPOT_BUILD_BENCH=ON|CMAKE_DISABLE_FIND_PACKAGE_benchmark
-DEQUIPOT_WORKING_PRECISION=mpfr|needs GNU MPFR (libmpfr-dev)
CASES

# The default build: every part whose library is missing is left out, and
# said so.
if ! configure lean "${hidden[@]}"; then
  cat "$scratch/lean.log" >&2
  echo "FAIL: the build without the test libraries does not configure" >&2
  exit 1
fi
for line in "Left out: the tests, for want of GoogleTest (libgtest-dev)" \
  "Left out: the benchmarks, for want of Google Benchmark (libbenchmark-dev)" \
  "Left out: the MPFR working precision and the checks against it, for want of GNU MPFR (libmpfr-dev)"; do
  grep -qxF -- "-- $line" "$scratch/lean.log" || fail "the configuration does not say '$line'"
done
for part in tests bench; do
  [[ ! -e "$scratch/lean/$part" ]] || fail "$part/ was configured although its library is missing"
done

if ! "$cmake" --build "$scratch/lean" --parallel 4 >"$scratch/build.log" 2>&1; then
  tail -n 40 "$scratch/build.log" >&2
  echo "FAIL: the build without the test libraries does not build" >&2
  exit 1
fi
printf 'click 500 15\nclick 370 255\n' >"$scratch/demo.txt"
"$full_program" --replay "$scratch/demo.txt" --screenshot "$scratch/full.png"
if ! "$scratch/lean/host/equipot" --replay "$scratch/demo.txt" --screenshot "$scratch/lean.png"; then
  fail "the program of the lean build does not replay the demonstration"
elif ! cmp -s "$scratch/lean.png" "$scratch/full.png"; then
  fail "the lean build's demonstration differs from the full build's"
fi
[[ -e "$scratch/lean/host/equipot-window.so" ]] || fail "the window module was not built"

if ((failures)); then
  echo "$failures failures" >&2
  exit 1
fi
echo "the program builds without GoogleTest, Google Benchmark and MPFR, and says what it left out"
