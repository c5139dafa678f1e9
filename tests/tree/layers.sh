#!/bin/bash
# The folders' dependencies run one way, down: a host uses the shared PC,
# the PC the program, the program the field, graphics, pointer and os. Fails,
# naming each file and include, where a folder includes a file of a folder it
# may not use.
#
#   tests/tree/layers.sh [ROOT]
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}

declare -A may_use=(
  [os]="os"
  [gfx]="gfx os"
  [field]="field"
  [pointer]="pointer"
  [app]="app field gfx os pointer"
  [pc]="pc app field gfx os pointer"
  [host]="host pc app field gfx os pointer"
  [web]="web pc app field gfx os pointer"
  [tools]="tools app gfx os"
)
folders=" ${!may_use[*]} "

faults=0
for folder in "${!may_use[@]}"; do
  [[ -d $root/$folder ]] || continue
  while IFS=: read -r file line include; do
    used=${include#*\"}
    used=${used%%/*}
    # Only the tree's own folders are layers; anything else is a library.
    [[ $folders == *" $used "* ]] || continue
    [[ " ${may_use[$folder]} " == *" $used "* ]] && continue
    echo "${file#"$root"/}:$line: $folder may not include $used: $include"
    faults=$((faults + 1))
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' \
             "$root/$folder")
done
exit $((faults > 0))
