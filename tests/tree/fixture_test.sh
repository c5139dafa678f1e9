#!/bin/bash
# The tree's checks on a small tree of their own. layers.sh: the includes
# that run down pass; one that runs up, one across the hosts and one from a
# tool into a host fail, each named. readmes.sh: a file or folder its
# folder's README leaves out fails, named; one named in a group passes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{os,gfx,app,pc,host,web,tools}
printf '#include "os/ending.h"\n#include <vector>\n#include "SDL.h"\n' >"$tree/gfx/a.cpp"
printf '#include "pc/x.h"\n#include "app/y.h"\n' >"$tree/host/main.cpp"
printf '#include "gfx/graphics.h"\n  #  include "host/window.h"\n' >"$tree/app/flow.cpp"
printf '#include "host/options.h"\n' >"$tree/web/session.h"
printf '#include "web/page_contract.h"\n' >"$tree/tools/tool.cpp"

out=$("$here/layers.sh" "$tree")
rc=$?
fail() { echo "$1"; echo "$out"; exit 1; }
[[ $rc -eq 1 ]] || fail "layers.sh exited $rc, not 1"
[[ $(wc -l <<<"$out") -eq 3 ]] || fail "not three faults"
grep -q '^app/flow.cpp:2: app may not include host' <<<"$out" || fail "app → host not named"
grep -q '^web/session.h:1: web may not include host' <<<"$out" || fail "web → host not named"
grep -q '^tools/tool.cpp:1: tools may not include web' <<<"$out" || fail "tools → web not named"

# The same tree with the three taken out passes.
rm "$tree/app/flow.cpp" "$tree/web/session.h" "$tree/tools/tool.cpp"
out=$("$here/layers.sh" "$tree") || fail "a tree whose includes run down failed"

printf '# host\n`main.cpp`: the program. `window.{h,cpp}`: the window.\n' >"$tree/host/README.md"
touch "$tree/host/window.h" "$tree/host/window.cpp" "$tree/host/loader.cpp"
mkdir "$tree/host/icons" && touch "$tree/host/icons/a.png"
out=$(cd "$tree" && "$here/readmes.sh" "$tree")
rc=$?
[[ $rc -eq 1 ]] || fail "readmes.sh exited $rc, not 1"
[[ $(wc -l <<<"$out") -eq 2 ]] || fail "not two left out"
grep -qx 'host/README.md does not name loader.cpp' <<<"$out" || fail "loader.cpp not named"
grep -qx 'host/README.md does not name icons' <<<"$out" || fail "icons not named"
printf -- '- `loader.cpp`, `icons/`\n' >>"$tree/host/README.md"
out=$("$here/readmes.sh" "$tree") || fail "a README naming everything failed: $out"
exit 0
