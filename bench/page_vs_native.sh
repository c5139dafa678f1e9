#!/usr/bin/env bash
# The page against the native program, side by side in one run (see
# page_vs_native.mjs): give it the site (the one file is beside it) and the
# native program. Builds nothing; installs the page tests' puppeteer-core.
#
#   bench/page_vs_native.sh [build-web/web] [build/host/equipot] [--runs N] [--browser chrome|firefox]...
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-build-web/web}
equipot=${2:-build/host/equipot}
shift $(( $# < 2 ? $# : 2 ))
exec tests/web/node.sh bench/page_vs_native.mjs --site "$site" --equipot "$equipot" "$@"
