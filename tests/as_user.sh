#!/usr/bin/env bash
# The tests whose outcome depends on who runs them (files no one may read,
# write or replace) run as root in CI, where root reads and writes anything:
# this runs them again as an unprivileged user. The host suite and the e2e
# file and fault tests, with the program and its resources, are copied to a
# world-readable temp folder (the build tree may be private), and run there
# as nobody through setpriv. Those that need root (device nodes) skip
# themselves there and run as root in the main suite.
#
#   tests/as_user.sh [BUILD_DIR] [USER GROUP]     (default: build nobody nogroup)
set -euo pipefail
build=$(realpath "${1:-build}") user=${2:-nobody} group=${3:-nogroup}
if [ "$(id -u)" -ne 0 ]; then
  echo "as_user: not root, so the suite ran as a user already"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cp "$build/tests/host_tests" "$build/tests/e2e_tests" "$build/host/equipot" "$work"/
cp -r "$build/resources" "$work/resources"
chmod -R a+rX "$work"
mkdir "$work/tmp" && chown "$user:$group" "$work/tmp"
as_user() {
  (cd "$work/tmp" && setpriv --reuid="$user" --regid="$group" --clear-groups \
    env HOME="$work/tmp" TMPDIR="$work/tmp" EQUIPOT_RESOURCES="$work/resources" \
    EQUIPOT_TEST_BINARY="$work/equipot" "$@")
}
as_user "$work/host_tests"
as_user "$work/e2e_tests" --gtest_filter='Faults.*:Files.*'
