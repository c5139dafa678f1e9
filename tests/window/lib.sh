# Shared by the real-window tests: a private Xvfb, equipot in it, and a
# pointer driven by xdotool at a scale of 2. Source it with $equipot, $tool
# and $work set; it leaves $DISPLAY, $app (the program's pid) and $wid set.
# Nothing here waits by the clock: the window says when the program waits
# for input (x11_window_tool settle), and the program's end is its exit.

cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# keep FILE...: copies what a failing test compared to $TEST_ARTIFACTS, or
# else to a fresh folder of its own, and says where.
keep() {
  local dir=${TEST_ARTIFACTS:-}
  if [ -n "$dir" ]; then mkdir -p "$dir"; else dir=$(mktemp -d "${TMPDIR:-/tmp}/equipot-failed-XXXXXX"); fi
  cp "$@" "$dir"/
  echo "kept in $dir: $*"
}

# start_xvfb [WxH]: the private Xvfb, its screen that size (1280x1024 when
# not given). -noreset: without it the server resets when its last client
# leaves, and drops a client that connects during the reset (XOpenDisplay fails, and SDL
# settles for its offscreen driver). The display number comes through a FIFO
# once the server listens.
start_xvfb() {
  rm -f "$work/display"
  mkfifo "$work/display"
  Xvfb -displayfd 3 -noreset -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb=$!
  local n
  read -r n <"$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$n"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# settle: waits until the program waits for input, everything sent to it so
# far taken and drawn; leaves its state ("waiting ACTIONS PING") in $state
# and the actions it has taken in $actions.
settle() {
  state=$("$tool" settle "$wid") || { echo "the program never settled"; cat "$work/err.log"; exit 1; }
  actions=$(echo "$state" | cut -d' ' -f2)
}

# start_window ARGS...: runs equipot ARGS and waits for its window and its
# first wait for input.
start_window() {
  "$equipot" "$@" >"$work/out.log" 2>"$work/err.log" &
  app=$!
  wid=$("$tool" wait-window equipot) || { echo "no window"; cat "$work/err.log"; exit 1; }
  settle
}

# start_equipot ARGS...: the same at a scale of 2.
start_equipot() { start_window --scale 2 "$@"; }

# click X Y [BUTTON]: screen pixel (x, y) is window pixel (2x, 2y)..(2x+1, 2y+1).
click() {
  xdotool mousemove --window "$wid" $(($1 * 2 + 1)) $(($2 * 2 + 1)) mousedown "${3:-1}" mouseup "${3:-1}"
  settle
}

# last_click X Y: a click that ends the program (the exit button, the last charge).
last_click() { xdotool mousemove --window "$wid" $(($1 * 2 + 1)) $(($2 * 2 + 1)) mousedown 1 mouseup 1; }

# ends_with CODE: waits for the program's end (a hang ends in the suite's
# timeout) and checks its exit code; $case names what was done.
ends_with() {
  local code=0
  wait "$app" || code=$?
  app=
  [ "$code" -eq "$1" ] || { echo "$case: exit code $code, not $1"; cat "$work/err.log"; exit 1; }
}

# Closes the window the way a window manager does; the program must end with 0.
close_window() {
  "$tool" close "$wid"
  case="the window closed"
  ends_with 0
}
