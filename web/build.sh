#!/usr/bin/env bash
# Builds the web edition into build-web/web/, a folder that any static web
# server can serve. The fonts, the icons and the page's shared.js are made by
# native tools, so the native build (build/, or $EQUIPOT_NATIVE_BUILD) makes
# them first; then Debian's emscripten builds the program for the browser.
#
#   web/build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${EQUIPOT_JOBS:-$(nproc)}
native=${EQUIPOT_NATIVE_BUILD:-build}

if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$native" -j"$jobs" --target equipot_resources equipot_desktop_files \
  equipot_shared_js

# Debian's emscripten needs Debian's node modules, also under another node.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web -DEQUIPOT_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DEQUIPOT_NATIVE_BUILD="$(realpath "$native")"
cmake --build build-web -j"$jobs"
echo "web/build.sh: the site is in build-web/web/"
