#!/bin/sh
# Runs the program's link as CMake's launcher and fails it when Asyncify's
# only-list names a function the link does not have. The link would only
# warn, and the function the name meant would go uninstrumented: the
# program would break at its first wait in the page, not at the build.
#
#   only_list_checked.sh LINK-COMMAND...
set -u
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
rc=$?
cat "$out"
[ "$rc" -eq 0 ] || exit "$rc"
if grep -q "list contained a non-existing function name" "$out"; then
  echo "only_list_checked.sh: the only-list names a function the program does not have" >&2
  # The link wrote its output all the same: gone, the next build links again.
  prev=""
  for arg in "$@"; do
    if [ "$prev" = "-o" ]; then rm -f "$arg" "${arg%.js}.wasm"; fi
    prev=$arg
  done
  exit 1
fi
exit 0
