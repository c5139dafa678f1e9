#!/usr/bin/env bash
# Cross-builds the headless program and its tests for 64-bit ARM (no window,
# no SDL; the working precision is the portable one, since long double is
# IEEE quad there), runs the suite under qemu-user, and checks that the
# demonstration build on ARM gives the same picture as on x86.
#
#   tests/arm/run.sh    (needs tools/packages/tests.txt and tests-arm64.txt: cross compiler,
#                        qemu-user-static, the :arm64 -dev libraries)
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
qemu=/usr/bin/qemu-aarch64-static
# The arm64 libraries of multiarch, not the cross toolchain's copies: see
# tools/aarch64-linux-gnu.cmake.
unset QEMU_LD_PREFIX

echo "== ARM: cross build"
cmake -S . -B build-arm --toolchain tools/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEQUIPOT_WINDOW=OFF -DEQUIPOT_BUILD_BENCH=OFF -DEQUIPOT_BUILD_TESTS=ON
cmake --build build-arm -j"$jobs"
if ! file -L build-arm/host/equipot | grep -q 'ARM aarch64'; then
  echo "build-arm/host/equipot is not an aarch64 program" >&2
  exit 1
fi

echo "== ARM: the suite under qemu-user"
# The installed tree is tested once, on the host (its script runs the program
# directly).
ctest --test-dir build-arm --output-on-failure -j"$jobs" -E '^Packaging\.InstalledLayoutRuns$'

echo "== ARM: the demonstration picture equals the x86 one"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target equipot
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'click 500 15\nclick 370 255\n' >"$scratch/demo.script"
"$qemu" build-arm/host/equipot --replay "$scratch/demo.script" --screenshot "$scratch/arm.png"
build/host/equipot --replay "$scratch/demo.script" --screenshot "$scratch/x86.png"
if ! cmp "$scratch/arm.png" "$scratch/x86.png"; then
  echo "the ARM demonstration picture differs from the x86 one" >&2
  exit 1
fi
# The resource files the ARM build made with its own tools, under qemu.
for f in font8x8.fnt bdld.font vga.drv; do cmp "build-arm/resources/$f" "build/resources/$f"; done
echo "ARM: the demonstration picture and the resource files equal the x86 ones"
