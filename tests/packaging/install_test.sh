#!/usr/bin/env bash
# `cmake --install` gives a program that runs: installed into a throwaway
# root, under a prefix the build was not configured for, the binary starts
# with nothing set, finds its driver and fonts beside itself and paints the
# start-up screen exactly as the build tree's binary does. The desktop entry,
# the icons and the man page are where a desktop looks for them, and so are
# the shipped lessons (each replayed by the installed program), the lesson
# type and the entry that opens a lesson file.
#
#   install_test.sh CMAKE BUILD_DIR BUILT_EQUIPOT BUILD_RESOURCE_DIR VERSION ICON_SIZE...
#
# EQUIPOT_LESSON_DIR and EQUIPOT_LESSONS (their file names, separated by
# spaces) name the lessons that ship.
set -euo pipefail

cmake=$1 build=$2 built=$3 build_resources=$4 version=$5
shift 5
icon_sizes=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=/opt/equipot-install-test
root=$work/root
installed=$root$prefix
if ! DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install"
fi

# The files.
[ -x "$installed/bin/equipot" ] || fail "no executable bin/equipot"
for f in vga.drv font8x8.fnt bdld.font; do
  cmp -s "$build_resources/$f" "$installed/share/equipot/$f" || fail "share/equipot/$f is not the built $f"
done
# The help page F1 opens, the source tree's.
cmp -s "$(dirname "$0")/../../help/help.html" "$installed/share/equipot/help.html" ||
  fail "share/equipot/help.html is not help/help.html"

desktop=$installed/share/applications/equipot.desktop
[ -f "$desktop" ] || fail "no share/applications/equipot.desktop"
for line in Exec=equipot Icon=equipot Categories=Education\;Science\;Physics\;; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  echo "note: desktop-file-validate (desktop-file-utils) is not installed; entry not validated"
fi

# The lesson entry opens a lesson file in the window and stays out of the menu.
lesson_entry=$installed/share/applications/equipot-lesson.desktop
[ -f "$lesson_entry" ] || fail "no share/applications/equipot-lesson.desktop"
for line in "Exec=equipot --replay %f --show" NoDisplay=true "MimeType=text/x-equipot-lesson;" Icon=equipot; do
  grep -qxF "$line" "$lesson_entry" || fail "the lesson entry lacks $line"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$lesson_entry" || fail "desktop-file-validate equipot-lesson.desktop"
fi

# The lesson type, *.equipot as a kind of text/plain, as the MIME database
# reads it.
mime=$installed/share/mime/packages/equipot.xml
[ -f "$mime" ] || fail "no share/mime/packages/equipot.xml"
if command -v update-mime-database >/dev/null; then
  mkdir -p "$work/mime/packages"
  cp "$mime" "$work/mime/packages/"
  XDG_DATA_DIRS=$work update-mime-database "$work/mime" >/dev/null 2>"$work/mime.log" || fail "update-mime-database: $(cat "$work/mime.log")"
  [ ! -s "$work/mime.log" ] || fail "update-mime-database warns: $(cat "$work/mime.log")"
  grep -qxF "text/x-equipot-lesson text/plain" "$work/mime/subclasses" || fail "lessons are not a kind of text/plain"
  grep -qxF "50:text/x-equipot-lesson:*.equipot" "$work/mime/globs2" || fail "no glob *.equipot for lessons"
else
  echo "note: update-mime-database (shared-mime-info) is not installed; the lesson type not read"
fi

# The shipped lessons, each the file of the source tree, and nothing else.
read -r -a lessons <<<"${EQUIPOT_LESSONS:?names of the shipped lessons}"
[ ${#lessons[@]} -gt 0 ] || fail "no lessons named"
[ "$(ls "$installed/share/equipot/lessons")" = "$(printf '%s\n' "${lessons[@]}" | sort)" ] ||
  fail "share/equipot/lessons holds $(ls "$installed/share/equipot/lessons" | tr '\n' ' ')"
for lesson in "${lessons[@]}"; do
  cmp -s "${EQUIPOT_LESSON_DIR:?the source folder of the lessons}/$lesson" "$installed/share/equipot/lessons/$lesson" ||
    fail "share/equipot/lessons/$lesson is not lessons/$lesson"
done

# Each icon a PNG of its own size, 8-bit RGBA (colour type 6).
for size in "${icon_sizes[@]}"; do
  icon=$installed/share/icons/hicolor/${size}x${size}/apps/equipot.png
  [ -f "$icon" ] || fail "no icon $icon"
  signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
  [ "$signature" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$icon")
  read -r depth type < <(od -An -tu1 -j24 -N2 "$icon")
  [ "$w $h $depth $type" = "$size $size 8 6" ] ||
    fail "$icon is ${w}x${h}, depth $depth, colour type $type; want ${size}x${size} RGBA"
done

# The man page: gzipped, of this version, formats without a warning, and
# names every option that --help does.
man=$installed/share/man/man6/equipot.6.gz
gzip -t "$man" || fail "no gzipped man page share/man/man6/equipot.6.gz"
page=$(gzip -dc "$man")
grep -qF "\"equipot $version\"" <<<"$page" || fail "the man page is not of version $version"
if command -v groff >/dev/null && command -v preconv >/dev/null; then
  warnings=$(gzip -dc "$man" | preconv | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "groff warns about the man page: $warnings"
fi
options=$("$installed/bin/equipot" --help | grep -oE '^ +--[a-z]+' | tr -d ' ')
[ -n "$options" ] || fail "--help lists no options"
for option in $options; do
  grep -qF -- "\\-\\-${option#--}" <<<"$page" || fail "the man page does not describe $option"
done

version_line=$("$installed/bin/equipot" --version)
[ "$version_line" = "equipot $version" ] || fail "--version says '$version_line', the package is $version"

# Runs of the installed binary with no setting. Where a private mount
# namespace can be had, the build tree's resources are hidden under an empty
# directory, so the run cannot pass by falling back on them.
: >"$work/empty.txt"
hide_build_tree=no
if unshare -m true 2>/dev/null; then hide_build_tree=yes; fi
run_installed() {
  if [ $hide_build_tree = yes ]; then
    unshare -m sh -c 'mount -t tmpfs hidden "$0" && exec "$@"' "$build_resources" \
      env -u EQUIPOT_RESOURCES "$@"
  else
    env -u EQUIPOT_RESOURCES "$@"
  fi
}

status=0
(cd "$work" && run_installed "$installed/bin/equipot" --replay empty.txt --screenshot installed.png) \
  >"$work/run.log" 2>&1 || status=$?
[ $status -eq 0 ] || fail "the installed equipot exited $status: $(cat "$work/run.log")"
env -u EQUIPOT_RESOURCES "$built" --resources "$build_resources" \
  --replay "$work/empty.txt" --screenshot "$work/built.png" || fail "the built equipot failed"
cmp -s "$work/installed.png" "$work/built.png" ||
  fail "the installed program's start-up screen differs from the build tree's"

# The installed program plays each installed lesson.
for lesson in "${lessons[@]}"; do
  status=0
  (cd "$work" && run_installed "$installed/bin/equipot" --replay "$installed/share/equipot/lessons/$lesson") \
    >"$work/run.log" 2>&1 || status=$?
  [ $status -eq 0 ] || fail "the installed equipot exited $status on lessons/$lesson: $(cat "$work/run.log")"
done

if [ $hide_build_tree = yes ]; then
  # Without its installed files it must fail, or the run above proved nothing.
  mv "$installed/share/equipot" "$installed/share/equipot.away"
  status=0
  run_installed "$installed/bin/equipot" --replay "$work/empty.txt" >"$work/run.log" 2>&1 || status=$?
  [ $status -eq 1 ] || fail "with its resources gone the installed equipot exited $status, not 1"
  grep -qxF "BGI Error: Graphics not initialized (use InitGraph)" "$work/run.log" ||
    fail "with its resources gone: $(cat "$work/run.log")"
  mv "$installed/share/equipot.away" "$installed/share/equipot"
else
  echo "note: no private mount namespace here; the build tree's resources stayed in sight"
fi

# The window module is found beside the installed executable: without a
# display the run gets as far as the window system; with the module moved
# away it names the module it could not load. (A build without the window,
# EQUIPOT_WINDOW_BUILT=0, installs none.)
if [ "${EQUIPOT_WINDOW_BUILT:-1}" = 1 ]; then
  module=$(find "$installed/lib" -path '*/equipot/equipot-window.so' 2>/dev/null | head -n 1)
  [ -n "$module" ] || fail "no lib/.../equipot/equipot-window.so"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$installed/bin/equipot" >"$work/run.log" 2>&1 || status=$?
  [ $status -eq 1 ] || fail "without a display the installed equipot exited $status, not 1"
  if grep -qF equipot-window.so "$work/run.log"; then
    fail "the installed equipot did not load its window module: $(cat "$work/run.log")"
  fi
  mv "$module" "$module.away"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$installed/bin/equipot" >"$work/run.log" 2>&1 || status=$?
  [ $status -eq 1 ] || fail "without its window module the installed equipot exited $status, not 1"
  grep -q "graphics did not start: no display could be opened: .*equipot-window.so" "$work/run.log" ||
    fail "without its window module: $(cat "$work/run.log")"
  mv "$module.away" "$module"
else
  [ -z "$(find "$installed" -name equipot-window.so)" ] || fail "a build without the window installs its module"
fi

echo "installed layout under $prefix runs (build tree hidden: $hide_build_tree)"
