#!/bin/bash
# web/unwinding.py on a small module of its own: what reaches a wait
# directly, through the table and through an invoke_* import is listed, a
# call under cleanup to a function that never waits is not; a copy's ".1"
# becomes a wildcard; an export of the page's that can wait, and a tail
# call, stop the build. web/only_list_checked.sh fails a link that warns
# of a name the list holds and the program lacks, and keeps a link's own
# failure, and leaves no output of a failed link behind.
#
#   tests/web/unwinding_test.sh WASM_AS WASM_DIS PYTHON
set -u
wasm_as=$1 wasm_dis=$2 python=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; exit 1; }
list() {  # MODULE.wat: its list, or the script's failure
  "$wasm_as" -g "$work/$1" -o "$work/$1.wasm" || fail "wasm-as refused $1"
  "$python" "$here/../../web/unwinding.py" "$wasm_dis" "$work/$1.wasm" equipot_yield,equipot_wait "$work/$1.txt"
}

cat >"$work/calls.wat" <<'EOF'
(module
 (type $i32 (func (param i32)))
 (import "env" "equipot_yield" (func $equipot_yield))
 (import "env" "equipot_draw" (func $equipot_draw))
 (import "env" "invoke_vi" (func $invoke_vi (param i32 i32)))
 (table 4 funcref)
 (elem (i32.const 1) $waits_for_one $counts)
 (func $waits (call $equipot_yield))
 (func $waits_for_one (param i32) (call $waits))
 (func $counts (param i32) (drop (i32.add (local.get 0) (i32.const 1))))
 (func $through_the_table (param i32) (call_indirect (type $i32) (i32.const 0) (local.get 0)))
 (func $under_cleanup_waits (call $invoke_vi (i32.const 1) (i32.const 0)))
 (func $under_cleanup_counts (call $invoke_vi (i32.const 2) (i32.const 0)))
 (func $under_cleanup_by_pointer (param i32) (call $invoke_vi (local.get 0) (i32.const 0)))
 (func $copy.1 (call $under_cleanup_waits))
 (func $draws (call $equipot_draw) (call $counts (i32.const 0)))
 (export "main" (func $copy.1))
)
EOF
list calls.wat || fail "the script failed on calls.wat"
expected='copy*
through_the_table
under_cleanup_by_pointer
under_cleanup_waits
waits
waits_for_one'
[[ $(cat "$work/calls.wat.txt") == "$expected" ]] || fail "listed: $(tr '\n' ' ' <"$work/calls.wat.txt")"

sed -e 's/through_the_table/equipot_draw_screen/' -e 's/(export "main" (func $copy.1))/(export "a" (func $equipot_draw_screen))/' \
  "$work/calls.wat" >"$work/export.wat"
if list export.wat 2>/dev/null; then fail "an export of the page's that can wait was listed"; fi

sed 's/(func $waits (call $equipot_yield))/(func $waits (return_call $counts (i32.const 0)))/' \
  "$work/calls.wat" >"$work/tail.wat"
if "$wasm_as" -g --enable-tail-call "$work/tail.wat" -o "$work/tail.wasm" 2>/dev/null &&
   "$python" "$here/../../web/unwinding.py" "$wasm_dis" "$work/tail.wasm" equipot_yield "$work/tail.txt" 2>/dev/null; then
  fail "a tail call was followed as if it were not there"
fi

checked=$here/../../web/only_list_checked.sh
"$checked" true >/dev/null || fail "a quiet link was failed"
touch "$work/linked.js" "$work/linked.wasm"
if "$checked" sh -c 'echo "warning: Asyncify onlylist contained a non-existing function name: f (f)" >&2' \
  -o "$work/linked.js" >/dev/null 2>&1; then
  fail "a link whose list names a missing function passed"
fi
[[ ! -e $work/linked.js && ! -e $work/linked.wasm ]] || fail "the failed link's output was left for the next build"
"$checked" sh -c 'exit 3' >/dev/null 2>&1
[[ $? == 3 ]] || fail "a failed link's code was lost"
exit 0
