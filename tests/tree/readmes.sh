#!/bin/bash
# Every folder with a README names in it each file and folder it holds, so
# that the tree tells a reader what each piece is for. A file counts as named
# by its whole name, as `stem` or in a group such as `stem.{h,cpp}`. Fails,
# naming each README and what it leaves out.
#
#   tests/tree/readmes.sh [ROOT]
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2

# The tree's own files: git's list in a checkout, else what is there but
# builds and installed packages.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files() { git ls-files -- "$1"; }
else
  files() {
    find "$1" -type f -not -path '*/node_modules/*' -not -path '*/.git/*' -not -path './build*' \
      | sed 's|^\./||'
  }
fi

faults=0
while read -r readme; do
  dir=$(dirname "$readme")
  while read -r name; do
    [[ -z $name || $name == README.md ]] && continue
    stem=${name%.*}
    grep -qF -- "$name" "$readme" && continue
    grep -qF -- "$stem.{" "$readme" && continue
    grep -qF -- "\`$stem\`" "$readme" && continue
    echo "$readme does not name $name"
    faults=$((faults + 1))
  done < <(files "$dir" | { [[ $dir == . ]] && cat || sed "s|^$dir/||"; } | cut -d/ -f1 | sort -u)
done < <(files . | grep -E '(^|/)README\.md$' | grep -v node_modules | sed 's|^\./||')
exit $((faults > 0))
