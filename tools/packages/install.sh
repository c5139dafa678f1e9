#!/usr/bin/env bash
# Installs from Debian whatever the named lists hold and this machine lacks,
# with apt-get and no recommended extras; as root directly, otherwise through
# sudo. What is installed already is found with dpkg-query first, so apt
# runs only when something is missing.
#
#   tools/packages/install.sh program                    building and starting the program
#   tools/packages/install.sh program tests tests-arm64  everything tests/run-all.sh needs
#
# Each list is tools/packages/NAME.txt: one package a line ('name' or
# 'name:arch'), '#' starting a comment.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Its own lock, so that two of these installing at once take turns (apt's
# own locks make the second fail instead of wait).
lock=/run/lock/equipot-packages.lock

if (($# == 0)); then
  lists=("$here"/*.txt)
  lists=("${lists[@]##*/}")
  echo "usage: $0 LIST... (lists: ${lists[*]%.txt})" >&2
  exit 2
fi

wanted=()
for list in "$@"; do
  file=$here/$list.txt
  if [[ ! "$list" =~ ^[a-z0-9-]+$ || ! -f "$file" ]]; then
    echo "$0: no package list '$list' (no $file)" >&2
    exit 2
  fi
  while read -r name _; do
    [[ -z "$name" ]] && continue
    if [[ ! "$name" =~ ^[a-z0-9][a-z0-9+.-]*(:[a-z0-9]+)?$ ]]; then
      echo "$file: '$name' is not a package name" >&2
      exit 2
    fi
    wanted+=("$name")
  done < <(sed 's/#.*//' "$file")
done

native=$(dpkg --print-architecture)

# The wanted packages that are neither installed nor provided by an installed
# package (another packaging of Node.js may carry npm itself, for instance).
missing_packages() {
  local -A have=()
  local status package arch provides provided
  while IFS=$'\t' read -r status package arch provides; do
    [[ "$status" == installed ]] || continue
    have[$package:$arch]=1
    [[ "$arch" == "$native" || "$arch" == all ]] && have[$package]=1
    while read -r provided; do
      provided=${provided%% *}
      [[ -z "$provided" ]] && continue
      have[$provided:$arch]=1
      [[ "$arch" == "$native" || "$arch" == all ]] && have[$provided]=1
    done < <(tr ',' '\n' <<<"$provides" | sed 's/^ *//')
  done < <(dpkg-query -W -f='${db:Status-Status}\t${Package}\t${Architecture}\t${Provides}\n')
  local name
  for name in "${wanted[@]}"; do
    [[ -n "${have[$name]:-}" || -n "${have[${name%:"$native"}]:-}" ]] || echo "$name"
  done
}

mapfile -t missing < <(missing_packages)
if ((${#missing[@]} == 0)); then
  echo "packages: everything in $* is installed"
  exit 0
fi

if (($(id -u) == 0)); then
  as_root=()
  how="as root"
elif command -v sudo >/dev/null; then
  as_root=(sudo)
  how="through sudo"
else
  echo "packages: missing ${missing[*]}; not root and no sudo: install them as root with" >&2
  echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

# Wait for another installer of ours, then look again: it may have
# installed what was missing here.
if { exec 9>>"$lock"; } 2>/dev/null || { exec 9<"$lock"; } 2>/dev/null; then
  if ! flock -n 9; then
    echo "packages: waiting for another $0 to finish"
    flock 9
  fi
fi
mapfile -t missing < <(missing_packages)
if ((${#missing[@]} == 0)); then
  echo "packages: everything in $* is installed"
  exit 0
fi

echo "packages: installing ${missing[*]} ($how)"
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
foreign=$(dpkg --print-foreign-architectures)
for name in "${missing[@]}"; do
  [[ "$name" == *:* ]] || continue
  arch=${name##*:}
  if [[ "$arch" != "$native" ]] && ! grep -qx "$arch" <<<"$foreign"; then
    echo "packages: adding the $arch architecture (multiarch)"
    "${as_root[@]}" dpkg --add-architecture "$arch"
    foreign+=$'\n'$arch
  fi
done
# The package lists may be old or, on a new machine, empty.
if ! "${apt[@]}" update; then
  echo "packages: apt-get update failed; installing from the package lists as they are" >&2
fi
"${apt[@]}" install -y --no-install-recommends "${missing[@]}"
