#!/usr/bin/env bash
# Builds the Debian package and checks it as a user meets it: the control
# data, the files it holds, and the program unpacked into a throwaway root,
# run with no setting, which must find its driver and fonts beside itself
# and paint the start-up screen exactly as the build tree's binary does.
#
#   packaging/check-deb.sh [--install] [BUILD_DIR]
#
# BUILD_DIR defaults to build-deb in the source tree. With --install (as
# root, on a machine without equipot installed) the package is also put in
# with apt, run from the PATH, and removed again.
#
# Needs cmake, a C++ compiler, the build's libraries, and dpkg-dev (for
# dpkg-shlibdeps, which works out Depends). Uses desktop-file-validate,
# lintian, xdg-mime and gio when they are there.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
install=no
if [ "${1:-}" = --install ]; then
  install=yes
  shift
fi
build=$(realpath -m "${1:-$source_dir/build-deb}")

work=$(mktemp -d)
installed_here=no
cleanup() {
  [ -n "${menu_run:-}" ] && kill "$menu_run" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  [ $installed_here = yes ] && apt-get remove -y equipot >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
step() { printf '\n== %s\n' "$*"; }
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v dpkg-shlibdeps >/dev/null || fail "dpkg-shlibdeps is missing: apt-get install dpkg-dev"

step "Building the package in $build"
# Configured for /usr, so that even the compiled-in fallback is the package's
# own directory.
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DEQUIPOT_BUILD_TESTS=OFF -DEQUIPOT_BUILD_BENCH=OFF >"$work/configure.log" ||
  { cat "$work/configure.log"; fail "cmake configure"; }
cmake --build "$build" -j"${JOBS:-4}" >"$work/build.log" || { tail -50 "$work/build.log"; fail "build"; }
rm -f "$build"/equipot_*.deb
(cd "$build" && cpack -G DEB) >"$work/cpack.log" || { cat "$work/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
debs=("$build"/equipot_*_"$arch".deb)
[ -f "${debs[0]}" ] || fail "cpack made no equipot_<version>_$arch.deb: $(ls "$build")"
deb=${debs[0]}
echo "$deb ($(du -h "$deb" | cut -f1))"

step "Control data (dpkg-deb -I)"
dpkg-deb -I "$deb" | tee "$work/control"
field() { sed -n "s/^ $1: //p" "$work/control"; }
[ "$(field Package)" = equipot ] || fail "Package is not equipot"
[ "$(field Section)" = education ] || fail "Section is not education"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is not $arch"
[ -n "$(field Version)" ] || fail "no Version"
[ "$(basename "$deb")" = "equipot_$(field Version)_$arch.deb" ] || fail "file name does not follow Debian's"
depends=$(field Depends)
[ -n "$depends" ] || fail "no Depends: dpkg-shlibdeps did not run"
for lib in libc6 libstdc++6 libsdl2 libpng16; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

step "Contents (dpkg-deb -c)"
dpkg-deb -c "$deb" | tee "$work/contents"
expected=(./usr/bin/equipot ./usr/share/equipot/vga.drv ./usr/share/equipot/font8x8.fnt
  ./usr/share/equipot/bdld.font ./usr/share/applications/equipot.desktop
  ./usr/share/man/man6/equipot.6.gz ./usr/share/doc/equipot/copyright
  ./usr/share/applications/equipot-lesson.desktop ./usr/share/mime/packages/equipot.xml
  ./usr/share/equipot/help.html)
# The shipped lessons, as lessons/lessons.cmake lists them.
cat >"$work/lessons.cmake" <<EOF
include("$source_dir/lessons/lessons.cmake")
foreach(lesson IN LISTS EQUIPOT_LESSONS)
  execute_process(COMMAND "\${CMAKE_COMMAND}" -E echo "\${lesson}")
endforeach()
EOF
mapfile -t lessons < <(cmake -P "$work/lessons.cmake")
[ ${#lessons[@]} -gt 0 ] || fail "no lessons listed in lessons/lessons.cmake"
for lesson in "${lessons[@]}"; do expected+=("./usr/share/equipot/lessons/$lesson"); done
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/equipot.png")
done
for path in "${expected[@]}"; do
  awk '{print $6}' "$work/contents" | grep -qxF "$path" || fail "the package lacks $path"
done
awk '{print $6}' "$work/contents" | grep -qE '^\./usr/lib/(.*/)?equipot/equipot-window\.so$' ||
  fail "the package lacks the window module usr/lib/.../equipot/equipot-window.so"
outside=$(awk '{print $6}' "$work/contents" | grep -vE '^\./(usr/?)?$|^\./usr/(bin|share|lib)/' || true)
[ -z "$outside" ] || fail "files outside /usr/bin, /usr/lib and /usr/share: $outside"

# The start-up screen as the build tree's binary paints it.
: >"$work/empty.txt"
env -u EQUIPOT_RESOURCES "$build/host/equipot" --resources "$build/resources" \
  --replay "$work/empty.txt" --screenshot "$work/reference.png" || fail "the built equipot failed"

# Runs with no setting. Where a private mount namespace can be had, the
# build tree's resources and any installed copy are hidden under empty
# directories, so that only the lookup beside the executable can succeed.
hidden=("$build/resources")
[ -d /usr/share/equipot ] && [ $install = no ] && hidden+=(/usr/share/equipot)
private_mounts=no
if unshare -m true 2>/dev/null; then private_mounts=yes; fi
# Called in a subshell, which it turns into the program.
run_unset() {
  if [ $private_mounts = yes ]; then
    exec unshare -m sh -c 'while [ "$1" != -- ]; do mount -t tmpfs hidden "$1" || exit 99; shift; done
                      shift; exec "$@"' sh "${hidden[@]}" -- env -u EQUIPOT_RESOURCES "$@"
  else
    exec env -u EQUIPOT_RESOURCES "$@"
  fi
}
if [ $private_mounts = yes ]; then
  echo "hidden while the package runs: ${hidden[*]}"
else
  echo "note: no private mount namespace; the build tree stays in sight"
fi

step "Unpacked into a throwaway root (dpkg-deb -x)"
root=$work/root
dpkg-deb -x "$deb" "$root"
status=0
(cd "$work" && run_unset "$root/usr/bin/equipot" --replay empty.txt --screenshot unpacked.png) ||
  status=$?
[ $status -eq 0 ] || fail "the unpacked equipot exited $status"
cmp -s "$work/unpacked.png" "$work/reference.png" || fail "the unpacked program paints another screen"
echo "the unpacked /usr/bin/equipot started, found its resources and painted the start-up screen"
"$root/usr/bin/equipot" --version
copyright=$root/usr/share/doc/equipot/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qxF "Copyright: $(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")" "$copyright" ||
  fail "the copyright file names another holder than LICENSE"
# The licence text, line for line ("." for an empty line, one space before each).
diff <(sed -n '/^Copyright (c)/,$p' "$source_dir/LICENSE" | tail -n +3) \
  <(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') ||
  fail "the copyright file's licence differs from LICENSE"
echo "copyright file: the licence of LICENSE, machine-readable"
command -v file >/dev/null && file "$root/usr/bin/equipot"
for lesson in "${lessons[@]}"; do
  cmp -s "$source_dir/lessons/$lesson" "$root/usr/share/equipot/lessons/$lesson" ||
    fail "the package's lessons/$lesson is not the source's"
  status=0
  (cd "$work" && run_unset "$root/usr/bin/equipot" --replay "$root/usr/share/equipot/lessons/$lesson") ||
    status=$?
  [ $status -eq 0 ] || fail "the unpacked equipot exited $status on lessons/$lesson"
done
echo "the unpacked program plays the package's ${#lessons[@]} lessons"
if command -v desktop-file-validate >/dev/null; then
  for entry in equipot.desktop equipot-lesson.desktop; do
    desktop-file-validate "$root/usr/share/applications/$entry" || fail "desktop-file-validate $entry"
  done
  echo "desktop entries valid"
fi

if command -v lintian >/dev/null; then
  step "lintian (for information)"
  lintian --no-tag-display-limit "$deb" || true
fi

if [ $install = yes ]; then
  step "apt install, run from the PATH, apt remove"
  [ "$(id -u)" = 0 ] || fail "--install needs root"
  if dpkg-query -W -f='${Status}' equipot 2>/dev/null | grep -q 'install ok installed'; then
    fail "equipot is installed already; not touching it"
  fi
  apt-get install -y "$deb"
  installed_here=yes
  hash -r
  [ "$(command -v equipot)" = /usr/bin/equipot ] || fail "equipot is not /usr/bin/equipot on the PATH"
  status=0
  (cd "$work" && run_unset equipot --replay /dev/null --screenshot installed.png) || status=$?
  [ $status -eq 0 ] || fail "the installed equipot exited $status"
  cmp -s "$work/installed.png" "$work/reference.png" || fail "the installed program paints another screen"
  echo "equipot from the PATH started, found its resources and painted the start-up screen"
  man -w equipot
  # The package's triggers made the type known: a lesson is a lesson file,
  # opened by the lesson entry.
  if command -v xdg-mime >/dev/null && command -v gio >/dev/null; then
    type=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "/usr/share/equipot/lessons/${lessons[0]}")
    [ "$type" = text/x-equipot-lesson ] || fail "an installed lesson's type is '$type'"
    default=$(xdg-mime query default text/x-equipot-lesson)
    [ "$default" = equipot-lesson.desktop ] || fail "the default for lessons is '$default'"
    echo "installed lessons are text/x-equipot-lesson, opened by equipot-lesson.desktop"
  else
    echo "note: xdg-mime or gio missing; the lesson type was not asked for"
  fi

  # Started the way the menu starts it: the entry's Exec line, from /, in
  # a display of its own; the window must come up, and SIGTERM end it.
  if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/equipot.desktop)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    (
      cd /
      export DISPLAY=":$(cat "$work/display")"
      unset WAYLAND_DISPLAY SDL_VIDEODRIVER
      # shellcheck disable=SC2086 # the Exec line is split as a launcher does
      run_unset $exec_line
    ) >"$work/menu.log" 2>&1 &
    menu_run=$!
    DISPLAY=":$(cat "$work/display")" timeout 20 xdotool search --sync --name '^equipot$' >/dev/null ||
      fail "'$exec_line' opened no window: $(cat "$work/menu.log")"
    echo "'$exec_line' from the desktop entry opened its window"
    kill -TERM "$menu_run"
    status=0
    wait "$menu_run" || status=$?
    menu_run=
    [ $status -eq 143 ] || fail "after SIGTERM the windowed equipot exited $status, not 143"
    kill "$xvfb"
    xvfb=
  else
    echo "note: Xvfb or xdotool missing; the menu start was not tried"
  fi

  apt-get remove -y equipot
  installed_here=no
  [ ! -e /usr/bin/equipot ] || fail "/usr/bin/equipot is still there after apt remove"
  echo "removed"
fi

printf '\nOK: %s\n' "$deb"
