#!/usr/bin/env bash
# Builds and runs every test: the whole suite (unit tests, replayed sessions,
# the real window under Xvfb, the installed tree), the web edition in
# chromium, the same suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (with the monkey batch), the headless program
# and its suite cross-built for ARM and run under qemu-user, and a short run
# of every fuzz target.
#
#   tests/run-all.sh            everything
#   FUZZ_SECONDS=600 tests/run-all.sh   longer fuzz runs
#
# It first installs the packages of tools/packages/ that it needs and the
# machine lacks (as root directly, otherwise through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== packages"
tools/packages/install.sh program tests tests-arm64

echo "== format"
tools/check-format.sh
# The main and sanitizer builds treat every warning as an error.

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEQUIPOT_WERROR=ON -DEQUIPOT_BUILD_TESTS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
# Run as root, the tests of unreadable and locked files skip those cases.
echo "== as a user"
tests/as_user.sh build

echo "== web edition"
EQUIPOT_JOBS="$jobs" web/build.sh
tests/web/run.sh build-web/web build/host/equipot

echo "== sanitizers"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEQUIPOT_SANITIZE=ON -DEQUIPOT_BUILD_TESTS=ON \
  -DEQUIPOT_BUILD_BENCH=OFF -DEQUIPOT_WERROR=ON
cmake --build build-sanitize -j"$jobs"
# The installed tree and the real window are tested once, above.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -E '^(RealWindow|Packaging)\.'

echo "== ARM"
JOBS=$jobs tests/arm/run.sh

echo "== fuzzing"
if command -v clang++ >/dev/null; then
  EQUIPOT_FUZZ_BUILD=build-fuzz fuzz/run.sh "${FUZZ_SECONDS:-5}"
else
  echo "clang++ missing: no fuzzing" >&2
  exit 1
fi
