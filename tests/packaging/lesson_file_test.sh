#!/usr/bin/env bash
# A lesson file as a desktop meets it, from a throwaway install with the
# caches a package's triggers make: xdg-mime names a *.equipot file's type
# text/x-equipot-lesson (a .txt stays text/plain) and the lesson entry as
# its default application; then a double click (gio open, as a file
# manager does) plays the installed lesson in the window, which ends on
# the lesson's last screen, the same as the installed program's headless
# replay of it.
#
#   lesson_file_test.sh CMAKE BUILD_DIR X11_WINDOW_TOOL
set -euo pipefail

cmake=$1 build=$2 tool=$3

work=$(mktemp -d)
shown=
cleanup() {
  [ -n "$shown" ] && kill "$shown" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for program in xdg-mime update-mime-database update-desktop-database gio Xvfb xdotool; do
  command -v "$program" >/dev/null || fail "$program is missing (xdg-utils, shared-mime-info, desktop-file-utils, libglib2.0-bin, xvfb, xdotool)"
done

prefix=/opt/equipot-lesson-test
installed=$work/root$prefix
DESTDIR=$work/root "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }
share=$installed/share
XDG_DATA_DIRS=$share update-mime-database "$share/mime" >/dev/null 2>"$work/mime.log" ||
  fail "update-mime-database: $(cat "$work/mime.log")"
[ ! -s "$work/mime.log" ] || fail "update-mime-database warns: $(cat "$work/mime.log")"
update-desktop-database "$share/applications" || fail "update-desktop-database"
grep -qxF "text/x-equipot-lesson text/plain" "$share/mime/subclasses" ||
  fail "text/x-equipot-lesson is not a sub-class of text/plain: $(cat "$share/mime/subclasses")"

# A desktop of our own: the install first, then the system's types; no
# user or system association of the machine's in the way.
mkdir -p "$work/home" "$work/data" "$work/config" "$work/config-dirs"
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$share:/usr/share
export XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/config-dirs
# As under GNOME, xdg-mime asks gio, which reads the shared MIME database;
# on a desktop it does not know it asks file(1), which knows no lesson.
export XDG_CURRENT_DESKTOP=GNOME

lesson=$share/equipot/lessons/one-charge.equipot
[ -f "$lesson" ] || fail "no installed lesson $lesson"
cp "$lesson" "$work/CHARGE.EQUIPOT"
cp "$lesson" "$work/charge.txt"
while read -r file type; do
  found=$(xdg-mime query filetype "$file") || fail "xdg-mime query filetype $file"
  [ "$found" = "$type" ] || fail "xdg-mime: $file is '$found', not $type"
done <<EOF
$lesson text/x-equipot-lesson
$work/CHARGE.EQUIPOT text/x-equipot-lesson
$work/charge.txt text/plain
EOF
default=$(xdg-mime query default text/x-equipot-lesson)
[ "$default" = equipot-lesson.desktop ] || fail "xdg-mime: the default for lessons is '$default'"
echo "xdg-mime: *.equipot is text/x-equipot-lesson, opened by equipot-lesson.desktop"

# What the window must end on: the installed program's headless replay.
env -u EQUIPOT_RESOURCES "$installed/bin/equipot" --replay "$lesson" --screenshot "$work/replay.png" \
  >"$work/replay.log" 2>&1 || fail "the installed equipot could not replay $lesson: $(cat "$work/replay.log")"

# -noreset: the server stays as it is while no client is connected (as
# between the title polls and the window), and the display number comes
# through a FIFO once it listens.
mkfifo "$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
read -r display <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER EQUIPOT_RESOURCES

# The double click: the desktop starts the entry's command on the file
# (with no session bus, so that none is started for it).
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus PATH=$installed/bin:$PATH gio open "$lesson" >"$work/open.log" 2>&1 || fail "gio open: $(cat "$work/open.log")"
wid=$("$tool" wait-window "equipot: the lesson has ended") ||
  fail "no window ended the lesson: $(cat "$work/open.log")"
shown=$(xdotool getwindowpid "$wid")
[ "$(tr '\0' ' ' <"/proc/$shown/cmdline")" = "equipot --replay $lesson --show " ] ||
  fail "the window runs '$(tr '\0' ' ' <"/proc/$shown/cmdline")'"
# The pointer is left on the keypad's OK, where the lesson's last click was.
"$tool" shows "$wid" "$work/replay.png" 370 250 || fail "the window does not show the lesson's last screen"
"$tool" close "$wid"
# Not a child of this shell: its end is waited for as tail waits for a pid.
timeout 60 tail --pid="$shown" -f /dev/null || fail "the window stayed after it was closed"
shown=
echo "a double click on $(basename "$lesson") played it in the window to its last screen"
