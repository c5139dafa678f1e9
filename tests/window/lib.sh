# Shared by the real-window tests: a private Xvfb, equipot in it, and a
# pointer driven by xdotool at a scale of 2. Source it with $equipot, $tool
# and $work set; it leaves $DISPLAY, $app (the program's pid) and $wid set.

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

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# start_window ARGS...: runs equipot ARGS and waits for its window.
start_window() {
  "$equipot" "$@" >"$work/out.log" 2>"$work/err.log" &
  app=$!
  wid=
  for _ in $(seq 100); do
    wid=$("$tool" find equipot 2>/dev/null) && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "no window"; cat "$work/err.log"; exit 1; }
  sleep 0.5
}

# start_equipot ARGS...: the same at a scale of 2.
start_equipot() { start_window --scale 2 "$@"; }

# click X Y [BUTTON]: screen pixel (x, y) is window pixel (2x, 2y)..(2x+1, 2y+1).
click() {
  xdotool mousemove --window "$wid" $(($1 * 2 + 1)) $(($2 * 2 + 1))
  sleep 0.2
  xdotool mousedown "${3:-1}"
  sleep 0.15
  xdotool mouseup "${3:-1}"
  sleep 0.3
}

ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }

# Waits until the program has been idle for a second (a build is over).
wait_idle() {
  local before after
  for _ in $(seq 120); do
    before=$(ticks); sleep 1; after=$(ticks)
    [ $((after - before)) -le 2 ] && return 0
  done
  echo "program never went idle"; return 1
}

# Xvfb now and then drops a new client that connects within moments of the
# previous one's end (about 1 start in 60 here, none with half a second
# between them): a pause after each end keeps the next start clean.
settle() { sleep 0.5; }

# Closes the window the way a window manager does; the program must end with 0.
close_window() {
  "$tool" close "$wid"
  local code=0
  wait "$app" || code=$?
  settle
  app=
  [ "$code" -eq 0 ] || { echo "exit code $code after the window was closed"; cat "$work/err.log"; exit 1; }
}
