#!/usr/bin/env bash
# The speed of the arithmetic and of the page in one run: the x87 beside the
# portable precision per operation and per build, fast path on and off
# (fast_path.sh), then the page's demonstration and heavy lesson beside the
# native process, its first frame and its size (page_vs_native.sh). Builds
# nothing: give it the native build and the web build.
#
#   bench/speed.sh [BUILD_DIR] [BUILD_WEB_DIR] [--browser chrome|firefox]...
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
build_web=${2:-build-web}
shift $(( $# < 2 ? $# : 2 ))
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
bench/fast_path.sh "$build"
echo
bench/page_vs_native.sh "$build_web/web" "$build/host/equipot" "$@"
