#!/usr/bin/env bash
# Runs a node script of the page's tests or benchmarks with the puppeteer-core
# that package-lock.json pins, installed here with npm ci first (no browser
# is downloaded: the scripts drive Debian's).
#
#   tests/web/node.sh SCRIPT.mjs [ARGS...]
set -euo pipefail
export PUPPETEER_SKIP_DOWNLOAD=1
npm ci --prefix "$(dirname "$0")" --no-audit --no-fund --loglevel=error
exec node "$@"
