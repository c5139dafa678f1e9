#!/usr/bin/env bash
# The window fills the screens teachers and students have, under Xvfb
# (3840x2560, no window manager). Given each screen's size in device pixels
# (phone upright and sideways at 3 per px, a tablet at 2, a laptop, a
# maximised browser's room on 1920x1080, 1080p, 4K), it shows the workbench
# over at least 90 % of the side that limits it, each window pixel the
# colour of the screen pixel it maps to and black around it; wherever the
# picture is larger than the screen, the pointer on the first and on the
# last window pixel that shows a screen pixel reaches the program as that
# very pixel (read back from the recording, action by action; the pixels
# lie in the range the workbench gives the pointer).
set -euo pipefail
equipot=$(realpath "$1") tool=$(realpath "$2")
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb 3840x2560

fail() {
  echo "FAIL: $case: $*"
  cat "$work/shows.log" "$work/err.log" 2>/dev/null
  exit 1
}
size() { "$tool" placement "$wid" | awk '{print $1 "x" $2}'; }
last_action() { tail -n 1 "$work/session.txt.recording" 2>/dev/null || true; }
took_move() { [ "$(last_action)" = "move $1 $2" ]; }

# The window pixels that show screen pixel S on a side of N screen pixels
# shown as SIZE window pixels from POS: the first and the last.
first_of() { echo $(($3 + ($1 * $4 + $2 - 1) / $2)); }
last_of() { echo $(($3 + (($1 + 1) * $4 + $2 - 1) / $2 - 1)); }

# point WX WY SX SY: the pointer to window pixel (wx, wy); the program must
# take it as screen pixel (sx, sy).
point() {
  xdotool mousemove --window "$wid" "$1" "$2"
  settle
  took_move "$3" "$4" ||
    fail "the pointer at window pixel $1,$2 reached the program as '$(last_action)', not $3,$4"
}

# The start screen with the pointer resting on (600, 380), as the corner's
# read-out says.
printf 'move 600 380\n' >"$work/rest.txt"
"$equipot" --replay "$work/rest.txt" --screenshot "$work/rest.png"

case="the default window"
start_window --record "$work/session.txt"
# The screen's fit: 5 device px per pixel fill 2400 of its 2560 rows.
[ "$(size)" = 3200x2400 ] || fail "window is $(size), not 3200x2400"
xdotool windowmove "$wid" 0 0

# screen | window | picture
while read -r name window picture; do
  case="$name ($window)"
  w=${window%x*} h=${window#*x}
  xdotool windowsize "$wid" "$w" "$h"
  settle
  [ "$(size)" = "$window" ] || fail "window is $(size)"
  read -r _ _ px py pw ph < <("$tool" placement "$wid")
  [ "${pw}x$ph" = "$picture" ] || fail "picture placed ${pw}x$ph, not $picture"
  if ((w * 3 <= h * 4)); then share=$((pw * 10000 / w)) side=width; else share=$((ph * 10000 / h)) side=height; fi
  ((share >= 9000)) || fail "the picture takes $share/10000 of the $side"

  # The pointer rests on screen pixel (600, 380), its arrow drawn there.
  sx=600 sy=380
  point $(((2 * px + pw * (2 * sx + 1) / 640) / 2)) $(((2 * py + ph * (2 * sy + 1) / 480) / 2)) $sx $sy
  "$tool" shows "$wid" "$work/rest.png" 600 380 2>"$work/shows.log" ||
    fail "the start screen is not shown at ${pw}x$ph"

  if ((pw > 640)); then
    # Each pixel's block of window pixels, corner to corner, from the
    # corners of the pointer's range on the workbench (26..614 by 1..394)
    # inwards; between two tries a pixel elsewhere, so that every try is a
    # new action.
    for pixel in 26,1 614,394 26,394 614,1 27,2 613,393 321,241 500,15 370,255 213,97 97,333; do
      sx=${pixel%,*} sy=${pixel#*,}
      x0=$(first_of "$sx" 640 "$px" "$pw") x1=$(last_of "$sx" 640 "$px" "$pw")
      y0=$(first_of "$sy" 480 "$py" "$ph") y1=$(last_of "$sy" 480 "$py" "$ph")
      for corner in "$x0 $y0" "$x1 $y1" "$x0 $y1" "$x1 $y0"; do
        nx=$((26 + (sx - 26 + 294) % 589)) ny=$((1 + (sy - 1 + 197) % 394))
        point "$(first_of "$nx" 640 "$px" "$pw")" "$(first_of "$ny" 480 "$py" "$ph")" "$nx" "$ny"
        # shellcheck disable=SC2086
        point $corner "$sx" "$sy"
      done
    done
  fi
  echo "$case: $(awk -v w="$pw" 'BEGIN { printf "%g", w / 640 }') device px per pixel," \
    "${pw}x$ph, $((share / 100)).$(printf %02d $((share % 100))) % of the $side"
done <<'EOF'
phone-upright 1170x2532 1168x876
phone-sideways 2532x1170 1560x1170
tablet 2048x1536 1920x1440
laptop 1280x800 1064x798
maximised-browser 1920x992 1280x960
1080p 1920x1080 1440x1080
4K 3840x2160 2880x2160
EOF
close_window

# At a fractional factor (1.6625, the laptop's), a tap on each corner pixel
# of each keypad key's hit area, on the outermost window pixel of its block,
# types what the same tap on that screen pixel does in a replay. Each tap
# changes the value: a digit after a clear, 0 or - after a 1, + after a -1.
# The keypad keeps the pointer within y 270, so the bottom row's lowest
# inner row (271) is out of reach: 270 stands for it.
case="keypad taps at 1.6625"
: >"$work/taps.txt"
start_window
xdotool windowmove "$wid" 0 0 windowsize "$wid" 1280 800
settle
read -r _ _ px py pw ph < <("$tool" placement "$wid")
[ "${pw}x$ph" = 1064x798 ] || fail "picture placed ${pw}x$ph"
# tap SX SY WX WY: a tap on window pixel (wx, wy), which shows (sx, sy).
tap() {
  xdotool mousemove --window "$wid" "$3" "$4" mousedown 1 mouseup 1
  settle
  # A real tap is three actions: the move, the press, the release.
  printf 'move %d %d\npress left\nrelease left\n' "$1" "$2" >>"$work/taps.txt"
}
# tap_pixel SX SY: a tap on the first window pixel that shows (sx, sy).
tap_pixel() { tap "$1" "$2" "$(first_of "$1" 640 "$px" "$pw")" "$(first_of "$2" 480 "$py" "$ph")"; }
tap_pixel 300 200 # the keypad for a new charge
# key | hit area (x1 y1 x2 y2, the inside strictly between) | value before
while read -r key x1 y1 x2 y2 before; do
  for corner in "left top" "right bottom" "left bottom" "right top"; do
    tap_pixel 370 150 # clear
    case $before in
      1) tap_pixel 230 190 ;;
      -1) tap_pixel 230 190 && tap_pixel 230 262 ;;
    esac
    read -r across down <<<"$corner"
    if [ "$across" = left ]; then
      sx=$((x1 + 1)) wx=$(first_of "$((x1 + 1))" 640 "$px" "$pw")
    else
      sx=$((x2 - 1)) wx=$(last_of "$((x2 - 1))" 640 "$px" "$pw")
    fi
    if [ "$down" = top ]; then
      sy=$((y1 + 1)) wy=$(first_of "$((y1 + 1))" 480 "$py" "$ph")
    else
      sy=$((y2 - 1 < 270 ? y2 - 1 : 270))
      wy=$(last_of "$sy" 480 "$py" "$ph")
    fi
    tap "$sx" "$sy" "$wx" "$wy"
    "$equipot" --replay "$work/taps.txt" --screenshot "$work/typed.png"
    "$tool" shows "$wid" "$work/typed.png" "$sx" "$sy" 2>"$work/shows.log" ||
      fail "key $key: the tap on window pixel $wx,$wy (screen $sx,$sy) typed otherwise"
  done
done <<'EOF'
1 220 180 245 200 0
2 249 180 274 200 0
3 274 180 302 200 0
4 220 204 245 224 0
5 249 204 274 224 0
6 277 204 302 224 0
7 220 228 245 248 0
8 249 228 274 248 0
9 277 228 302 248 0
- 220 252 245 272 1
0 249 252 274 272 1
+ 277 252 302 272 -1
EOF
echo "$case: each key's four corner pixels, tapped on the outermost window pixel of each, typed as in the replay"
close_window
