# Sourced by the timing scripts, with build set: a folder of their own for
# the runs' output (work, removed at the end), and their runs pinned (the
# array pin, a taskset prefix, where taskset is there) to the core, of those
# this shell may run on, that was the least busy over one second, said with
# the load average; the two precisions' builds of a benchmark (binary) and
# their order in a turn (turn_order).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=()
if command -v taskset >/dev/null; then
  cpu=$(/usr/bin/python3 - <<'PY'
import os, time
def ticks():
    out = {}
    for line in open("/proc/stat"):
        f = line.split()
        if f[0].startswith("cpu") and f[0][3:].isdigit():
            t = list(map(int, f[1:]))
            out[int(f[0][3:])] = (sum(t), t[3] + t[4])  # all, idle and waiting
    return out
before = ticks(); time.sleep(1); after = ticks()
busy = {c: 1 - (after[c][1] - before[c][1]) / max(1, after[c][0] - before[c][0])
        for c in os.sched_getaffinity(0) & before.keys()}
print(min(busy, key=busy.get))
PY
)
  pin=(taskset -c "$cpu")
  echo "on CPU $cpu; load average $(cut -d' ' -f1-3 /proc/loadavg)"
fi

# The benchmark NAME built over precision P (x87 or portable): the program's
# own precision has the plain name, the other one a suffix.
binary() {
  if [ -x "$build/bench/$1_x87" ]; then  # the program's precision is not the x87
    if [ "$2" = x87 ]; then echo "$build/bench/$1_x87"; else echo "$build/bench/$1"; fi
  elif [ "$2" = portable ]; then
    echo "$build/bench/$1_portable"
  else
    echo "$build/bench/$1"
  fi
}

# The precisions in turn N's order (the array order), swapped every turn so
# that a spell of load falls on both.
turn_order() {
  order=(x87 portable)
  if [ $(($1 % 2)) -eq 0 ]; then order=(portable x87); fi
}
