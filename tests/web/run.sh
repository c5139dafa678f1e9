#!/usr/bin/env bash
# The web edition in Debian's chromium (see web_test.py). Builds nothing:
# give it the site and the native program it is held to.
#
#   tests/web/run.sh [build-web/web] [build/host/equipot]
set -euo pipefail
cd "$(dirname "$0")/../.."
site=${1:-build-web/web}
equipot=${2:-build/host/equipot}
# Debian's python, which has python3-selenium, whatever python3 is first on PATH.
exec /usr/bin/python3 tests/web/web_test.py --site "$site" --equipot "$equipot"
