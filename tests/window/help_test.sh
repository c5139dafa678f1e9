#!/usr/bin/env bash
# F1 in the window, under Xvfb: the help page opens in the desktop's browser
# through xdg-open (here a stand-in first on PATH that tells what it was
# given), which gets the page's absolute path alone, no shell between, its
# standard input /dev/null and a session of its own; the program goes on
# while the opener is still at work. An opener that fails, or none at all,
# is said on stderr and in the title, as F12's outcome is.
set -euo pipefail
equipot=$(realpath "$1") tool=$(realpath "$2") help=$(realpath "$3")
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb

fail() { echo "FAIL: $case: $*"; cat "$work/err.log" 2>/dev/null; exit 1; }
title() { xdotool getwindowname "$wid"; }

# The stand-in: its arguments, its standard input and its session into one
# FIFO, then it waits on another for the status to end with.
mkdir "$work/bin" "$work/empty"
mkfifo "$work/given" "$work/release"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
{
  echo "\$#"
  printf '%s\n' "\$@"
  readlink /proc/\$\$/fd/0
  cut -d' ' -f6 /proc/\$\$/stat
} >"$work/given"
read -r status <"$work/release"
exit "\$status"
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# given: reads what the stand-in was started with, and checks it.
given() {
  local count arg stdin sid
  { read -r count; read -r arg; read -r stdin; read -r sid; } <"$work/given"
  [ "$count" = 1 ] || fail "xdg-open got $count arguments"
  [ "$arg" = "$help" ] || fail "xdg-open got '$arg', not '$help'"
  [ "$stdin" = /dev/null ] || fail "xdg-open's standard input is $stdin"
  [ "$sid" != "$(cut -d' ' -f6 "/proc/$app/stat")" ] || fail "xdg-open is in the program's session"
}

case="F1, the browser opening"
start_equipot
xdotool key F1
given
settle
[ "$(title)" = "equipot: opening the help in the browser: $help" ] || fail "title '$(title)'"
# The opener is still at work (the stand-in waits): the program is not.
click 500 15    # демонстрация: the potential's keypad
click 370 255   # OK: the build
[ "$actions" -ge 4 ] || fail "the program took $actions actions"
echo 0 >"$work/release"
done_case=$case
close_window
[ ! -s "$work/err.log" ] || fail "stderr: $(cat "$work/err.log")"
echo "$done_case: xdg-open got the page's path alone, the program went on meanwhile"

case="F1, the opener failing"
start_equipot
xdotool key F1
given
echo 4 >"$work/release"
# Said when the program finds the opener ended: the title is the state.
why="xdg-open ended with status 4 (the browser could not be started)"
"$tool" wait-window "equipot: help not opened: $why" >/dev/null || fail "title '$(title)'"
grep -qxF "equipot: help not opened: $why" "$work/err.log" || fail "stderr: $(cat "$work/err.log")"
done_case=$case
close_window
echo "$done_case: said on stderr and in the title"

case="F1, no opener on PATH"
# The program alone runs with a PATH that has no xdg-open (exec keeps its pid).
printf '#!/bin/sh\nPATH="%s" exec "%s" "$@"\n' "$work/empty" "$equipot" >"$work/without-opener"
chmod +x "$work/without-opener"
equipot="$work/without-opener" start_equipot
xdotool key F1
settle
why="cannot start xdg-open: it is not on PATH (it comes with xdg-utils)"
[ "$(title)" = "equipot: help not opened: $why" ] || fail "title '$(title)'"
grep -qxF "equipot: help not opened: $why" "$work/err.log" || fail "stderr: $(cat "$work/err.log")"
done_case=$case
close_window
echo "$done_case: said on stderr and in the title"
