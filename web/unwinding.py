#!/usr/bin/env python3
"""The functions of the linked program that can be on the stack when it
waits on the page, one name a line, for Asyncify's only-list.

Asyncify's own analysis must take every indirect call and every call out to
an invoke_* import (each call under a C++ exception's cleanup goes out to
the page and back) as one that may unwind, so it instruments most of the
program: the allocator's callers, the string and vector code, the drawing
of the page's picture. Here the calls are followed as the module has them,
read from the text wasm-dis prints of a link with names:
  - a direct call: its callee;
  - an invoke_* import whose first argument is a constant: the table's
    function at that index, the one the page calls back;
  - any other invoke_* call, and every call_indirect: every function of the
    table of that signature (a call through a pointer can reach no other).
A function can unwind when it can reach one of the imports that unwind. The
list holds exactly those, so it is as sound as these rules: the script stops
the build at any construct they do not cover (tail calls, tables changed at
run time) and at an export of the page's own (equipot_*) that can unwind,
which the page calls in its turns, where nothing may wait.

  unwinding.py WASM_DIS PROGRAM.wasm IMPORT,... OUT.txt
"""
import re
import subprocess
import sys
from collections import defaultdict

# The runtime's own imports that may unwind under Asyncify (a sleep, a
# file system that syncs asynchronously, ...), as the link adds them to
# the ones the program names.
RUNTIME_UNWINDING = re.compile(
    r"(emscripten_sleep|emscripten_wget.*|emscripten_idb_.*|SDL_Delay|emscripten_scan_registers"
    r"|emscripten_lazy_load_code|emscripten_fiber_swap|fd_sync|__wasi_fd_sync|_emval_await"
    r"|_dlopen_js|__asyncjs__.*)$")
# The page's own exports, which it calls in its turns.
PAGE_EXPORTS = re.compile(r"equipot_\w+$")
UNSUPPORTED = ("return_call", "call_ref", "table.set", "table.grow", "table.init", "table.copy")


def fail(message):
    sys.exit(f"unwinding.py: {message}")


def signature(text):
    params = " ".join(re.findall(r"\(param(?: \$\S+)? ([^()]*)\)", text)).split()
    results = " ".join(re.findall(r"\(result ([^()]*)\)", text)).split()
    return tuple(params), tuple(results)


def read_module(lines):
    types, imports, functions, exports = {}, {}, {}, set()
    table = {}
    calls = defaultdict(set)  # function -> direct callees
    table_calls = defaultdict(set)  # function -> table indices called
    typed_calls = defaultdict(set)  # function -> signatures called through the table
    current = None
    for i, line in enumerate(lines):
        m = re.match(r" \(type \$(\S+) \(func(.*)\)\)$", line)
        if m:
            types[m.group(1)] = signature(m.group(2))
            continue
        m = re.match(r' \(import "[^"]*" "[^"]*" \(func \$(\S+)(.*)\)\)$', line)
        if m:
            imports[m.group(1)] = signature(m.group(2))
            continue
        m = re.match(r' \(export "[^"]*" \(func \$(\S+)\)\)$', line)
        if m:
            exports.add(m.group(1))
            continue
        m = re.match(r" \(elem (?:\$\S+ )?\(i32\.const (\d+)\) (.*)\)$", line)
        if m:
            for k, name in enumerate(re.findall(r"\$(\S+)", m.group(2))):
                table[int(m.group(1)) + k] = name
            continue
        if line.startswith(" (elem"):
            fail(f"a table segment of another form: {line[:80]}")
        m = re.match(r" \(func \$(\S+)(?: \(type \$(\S+)\))?(.*)$", line)
        if m:
            current = m.group(1)
            functions[current] = types[m.group(2)] if m.group(2) else signature(m.group(3))
            continue
        if current is None:
            continue
        if any(f"({word}" in line for word in UNSUPPORTED):
            fail(f"{current} has an instruction the rules do not cover: {line.strip()[:80]}")
        for callee in re.findall(r"\(call \$([^\s)]+)", line):
            if callee.startswith("invoke_"):
                rest = line.split(f"(call ${callee}", 1)[1]
                first = rest if rest.strip() else lines[i + 1]
                k = re.match(r"\s*\(i32\.const (\d+)\)", first)
                if k:
                    table_calls[current].add(int(k.group(1)))
                    continue
                params, results = imports[callee]
                typed_calls[current].add((params[1:], results))
            calls[current].add(callee)
        for t in re.findall(r"\(call_indirect(?: \$\S+)? \(type \$(\S+)\)", line):
            typed_calls[current].add(types[t])
    return imports, functions, exports, table, calls, table_calls, typed_calls


def unescape(name):
    return re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)


def pattern(name):
    # The list's words: '.', '#' and '?' stand for ' ', '&' and ','; '*' is
    # a wildcard. A suffix from the first '.' on (a copy's ".1") becomes a
    # trailing wildcard, which takes in more functions, never fewer.
    m = re.search(r"[.#?]", name)
    return name[: m.start()] + "*" if m else name


def main():
    if len(sys.argv) != 5:
        fail("usage: unwinding.py WASM_DIS PROGRAM.wasm IMPORT,... OUT.txt")
    wasm_dis, program, named, out = sys.argv[1:]
    text = subprocess.run([wasm_dis, "--all-features", program], check=True, capture_output=True, text=True).stdout
    imports, functions, exports, table, calls, table_calls, typed_calls = read_module(text.split("\n"))
    if not functions:
        fail(f"no functions in {program}")
    by_signature = defaultdict(set)
    for index, name in table.items():
        by_signature[functions.get(name, imports.get(name))].add(name)
    callers = defaultdict(set)
    for f in functions:
        callees = set(calls[f])
        for index in table_calls[f]:
            if index not in table:
                fail(f"{f} calls table index {index}, which holds nothing")
            callees.add(table[index])
        for s in typed_calls[f]:
            callees |= by_signature[s]
        for callee in callees:
            callers[callee].add(f)
    roots = [i for i in imports if i in named.split(",") or RUNTIME_UNWINDING.match(i)]
    if not any(r in named.split(",") for r in roots):
        fail(f"{program} imports none of {named}")
    unwinding, stack = set(), list(roots)
    while stack:
        for f in callers[stack.pop()]:
            if f not in unwinding:
                unwinding.add(f)
                stack.append(f)
    for e in sorted(exports & unwinding):
        if PAGE_EXPORTS.match(e):
            fail(f"the export {unescape(e)} can unwind, and the page calls it in its own turns")
    names = sorted({pattern(unescape(f)) for f in unwinding})
    # Binaryen's wildcard match reads past a name that ends where a
    # wildcard inside a word begins; no such name may exist.
    plain = {unescape(f) for f in functions} | {unescape(i) for i in imports}
    for p in names:
        for k, c in enumerate(p[:-1]):
            if c == "*" and p[:k] in plain:
                fail(f"the word {p} would stop the link on the name {p[:k]}")
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(f"{n}\n" for n in names))


if __name__ == "__main__":
    main()
