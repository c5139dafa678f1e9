#!/usr/bin/env bash
# Runs window_ending_tests (the window's own endings, in process) on a
# private Xvfb.
set -euo pipefail
tests=$(realpath "$1")
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
start_xvfb
"$tests"
