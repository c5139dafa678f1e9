#!/usr/bin/env bash
# The web edition in Debian's chromium and firefox-esr (see page_test.mjs),
# through the puppeteer-core that package-lock.json pins (node.sh installs
# it; no browser is downloaded: the tests drive Debian's). Builds nothing:
# give it the site (the one file is beside it) and the native program it is
# held to.
#
#   tests/web/run.sh [build-web/web] [build/host/equipot] [--browser chrome|firefox]...
set -euo pipefail
cd "$(dirname "$0")/../.."
site=${1:-build-web/web}
equipot=${2:-build/host/equipot}
shift $(( $# < 2 ? $# : 2 ))
exec tests/web/node.sh tests/web/page_test.mjs --site "$site" --one-file "$(dirname "$site")/equipot.html" \
  --equipot "$equipot" --lessons lessons "$@"
