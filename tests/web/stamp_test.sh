#!/bin/bash
# The service worker's list: the files named, in order, and not a file an
# older build left in the site; a named file the site lacks stops the build;
# another content, another cache name.
#
#   tests/web/stamp_test.sh CMAKE
set -u
cmake=$1
here=$(cd "$(dirname "$0")" && pwd)
template=$here/../../web/sw.js
site=$(mktemp -d)
trap 'rm -rf "$site"' EXIT
fail() { echo "$1"; exit 1; }
stamp() { "$cmake" -DSITE="$site" "-DFILES=$1" -DTEMPLATE="$template" -P "$here/../../web/stamp.cmake"; }

mkdir -p "$site/lessons"
echo page >"$site/index.html"
echo lesson >"$site/lessons/a.equipot"
echo stale >"$site/equipot.wasm"
stamp "lessons/a.equipot,index.html" || fail "stamp.cmake failed"
listed=$(grep -o '"\./[^"]*"' "$site/sw.js" | tr '\n' ' ')
[[ $listed == '"./" "./index.html" "./lessons/a.equipot" ' ]] || fail "listed: $listed"
first=$(grep -o 'equipot-[0-9a-f]\{16\}' "$site/sw.js" | head -1)
[[ -n $first ]] || fail "no cache name"

echo "page 2" >"$site/index.html"
stamp "lessons/a.equipot,index.html" || fail "stamp.cmake failed again"
second=$(grep -o 'equipot-[0-9a-f]\{16\}' "$site/sw.js" | head -1)
[[ $second != "$first" ]] || fail "a changed page kept the cache name $first"

if stamp "index.html,help.html" 2>/dev/null; then fail "a missing help.html was stamped"; fi
exit 0
