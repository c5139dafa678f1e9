#!/usr/bin/env bash
# How the window behaves, under Xvfb (1280x1024, no window manager):
#   a scale too large for the screen is lowered, with a line on stderr;
#   a shown lesson keeps its pace and stays on its last screen until the
#   window is closed;
#   the picture fits the window it is in (F11, --fullscreen, a small window),
#   and clicks land where the picture is;
#   F12 says where the picture went, or why not, in the title too;
#   a lost display and SIGHUP end the run in order: the screenshot written
#   and the recording kept.
set -euo pipefail
equipot=$(realpath "$1") tool=$(realpath "$2")
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb

fail() { echo "FAIL: $case: $*"; cat "$work/err.log" 2>/dev/null; exit 1; }
replay() { # replay SCRIPT_TEXT OUT.png: the headless screen of those actions
  printf "$1" >"$work/script.txt"
  "$equipot" --replay "$work/script.txt" --screenshot "$2"
}
# click_at X Y: a click on screen pixel (x, y) wherever the picture is now.
click_at() {
  local w h px py pw ph
  read -r w h px py pw ph < <("$tool" placement "$wid")
  xdotool mousemove --window "$wid" $((px + (2 * $1 + 1) * pw / 1280)) $((py + (2 * $2 + 1) * ph / 960)) \
    mousedown 1 mouseup 1
  settle
}
# settle_window: settled, and settled again for what the window system
# answered the program's own requests with meanwhile (a new size).
settle_window() { settle; settle; }
title() { xdotool getwindowname "$wid"; }
size() { "$tool" placement "$wid" | awk '{print $1 "x" $2}'; }

xdotool mousemove 0 0
replay '' "$work/start.png"
replay 'click 500 15\nclick 370 255\nmove 0 0\n' "$work/demo.png"

# A scale that does not fit is lowered to the largest that does (2 here).
# requested scale | window | a line on stderr
while read -r scale want line; do
  case="--scale $scale"
  start_window --scale "$scale"
  [ "$(size)" = "$want" ] || fail "window is $(size), not $want"
  if [ "$line" = yes ]; then
    grep -q "^equipot: --scale $scale does not fit the screen (1280x1024); using 2$" "$work/err.log" ||
      fail "no line on stderr"
  else
    [ ! -s "$work/err.log" ] || fail "stderr: $(cat "$work/err.log")"
  fi
  "$tool" shows "$wid" "$work/start.png" 320 240 || fail "the picture is not the start screen"
  close_window
  echo "$case: $want"
done <<'EOF'
16 1280x960 yes
3 1280x960 yes
2 1280x960 no
1 640x480 no
EOF

# The picture fits the window, and clicks land on it, however it was sized.
# how | what is done to the window
while IFS='|' read -r how args action; do
  case="$how"
  # shellcheck disable=SC2086
  start_window $args
  eval "$action"
  settle_window
  "$tool" shows "$wid" "$work/start.png" 320 240 || fail "the start screen does not fit the window"
  click_at 500 15
  click_at 370 255
  xdotool mousemove 0 0
  settle
  "$tool" shows "$wid" "$work/demo.png" || fail "the demonstration does not fit, or clicks missed"
  echo "$case: fits ($(size))"
  close_window
done <<'EOF'
F11 without a window manager|--scale 2|xdotool key F11
--fullscreen|--fullscreen|:
F11 twice|--scale 2|xdotool key F11; settle_window; xdotool key F11
a window of 320x240|--scale 1|xdotool windowsize "$wid" 320 240
a window of 900x300|--scale 1|xdotool windowsize "$wid" 900 300
EOF

# A shown lesson keeps its pace (a lower bound: each of its four actions
# waits at least --pace), and stays on its last screen, the title saying it
# has ended.
case="a shown lesson"
printf 'click 500 15\nclick 370 255\n' >"$work/lesson.txt"
replay 'click 500 15\nclick 370 255\n' "$work/lesson.png"
start_ns=$(date +%s%N)
"$equipot" --scale 2 --replay "$work/lesson.txt" --show --pace 250 --screenshot "$work/shown.png" \
  >"$work/out.log" 2>"$work/err.log" &
app=$!
wid=$("$tool" wait-window "equipot: the lesson has ended") ||
  fail "no window titled 'equipot: the lesson has ended'"
shown_ms=$((($(date +%s%N) - start_ns) / 1000000))
[ "$shown_ms" -ge 1000 ] || fail "four actions at a pace of 250 ms shown in $shown_ms ms"
# The shown pointer rests where the script left it, on the keypad's OK.
"$tool" shows "$wid" "$work/lesson.png" 370 255 || fail "the window does not show the lesson's last screen"
kill -0 "$app" || fail "the window closed by itself"
close_window
cmp -s "$work/shown.png" "$work/lesson.png" || fail "--screenshot is not the lesson's last screen"
echo "$case: shown in $shown_ms ms (at least 1000), stays until closed, exit code 0"

# F12: the absolute path, or the reason, on the right stream and in the title.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME/Pictures" "$XDG_CONFIG_HOME"
while read -r pictures outcome; do
  case="F12, pictures in $pictures"
  echo "XDG_PICTURES_DIR=\"$pictures\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"
  cd /  # so that a relative picture path would show
  start_window --scale 2
  cd - >/dev/null
  xdotool key F12
  settle
  if [ "$outcome" = saved ]; then
    shot=$(ls "$pictures"/equipot-*.png)
    [ "${shot:0:1}" = / ] || fail "not an absolute path: $shot"
    grep -qxF "equipot: screen saved to $shot" "$work/out.log" || fail "stdout: $(cat "$work/out.log")"
    [ "$(title)" = "equipot: saved $shot" ] || fail "title '$(title)'"
    [ ! -s "$work/err.log" ] || fail "stderr: $(cat "$work/err.log")"
  else
    [ ! -s "$work/out.log" ] || fail "stdout: $(cat "$work/out.log")"
    grep -q "^equipot: cannot write $pictures/equipot-.*\.png" "$work/err.log" || fail "no reason on stderr"
    [[ "$(title)" == "equipot: not saved: cannot write $pictures/equipot-"* ]] || fail "title '$(title)'"
  fi
  # The screen stays as the program drew it, and the note goes.
  "$tool" shows "$wid" "$work/start.png" 320 240 || fail "the picture changed"
  "$tool" wait-window equipot >/dev/null || fail "the note stays in the title: '$(title)'"
  close_window
  echo "$case: $outcome, said on $([ "$outcome" = saved ] && echo stdout || echo stderr) and in the title"
done <<EOF
$HOME/Pictures saved
/proc failed
EOF
unset XDG_CONFIG_HOME

# Every ending is orderly: a charge placed (the keypad open), then the end.
# The screenshot is that screen, and the recording replays to it. (A real
# click is three actions: the move, the press, the release.)
replay 'move 300 200\npress left\nrelease left\n' "$work/keypad.png"
while IFS='|' read -r how code; do
  case="$how"
  rm -f "$work/end.png" "$work/end.txt"
  start_window --scale 2 --screenshot "$work/end.png" --record "$work/end.txt"
  click_at 300 200
  case "$how" in
    "the window killed") xdotool windowkill "$wid" ;;
    "the X server gone") kill "$xvfb"; wait "$xvfb" 2>/dev/null || true ;;
    SIGHUP) kill -HUP "$app" ;;
    SIGTERM) kill -TERM "$app" ;;
  esac
  ends_with "$code"
  [ "$code" -ne 4 ] || grep -qxF "equipot: the connection to the display was lost" "$work/err.log" ||
    fail "stderr: $(cat "$work/err.log")"
  ! grep -qi 'xio\|X connection' "$work/err.log" || fail "Xlib's own text: $(cat "$work/err.log")"
  cmp -s "$work/end.png" "$work/keypad.png" || fail "the screenshot is not the last screen"
  "$equipot" --replay "$work/end.txt" --screenshot "$work/end-replayed.png"
  cmp -s "$work/end-replayed.png" "$work/keypad.png" || fail "the recording does not replay to it"
  echo "$case: exit code $code, screenshot and recording kept"
  if [ "$how" = "the X server gone" ]; then start_xvfb; fi
done <<'EOF'
the window killed|4
the X server gone|4
SIGHUP|129
SIGTERM|143
EOF
