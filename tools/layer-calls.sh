#!/usr/bin/env bash
# Which file of the Linux layer calls which: every undefined symbol of an
# object in the platform library, matched to the object that defines it,
# and every header of src/platform/linux that a source includes (a.h counts
# as a.cpp; terminal_console.h as the files it gathers). Prints one line per
# file, caller -> callees, and fails if two files call each other or the
# calls go round in a circle.
#
#   bash tools/layer-calls.sh build/libsievebench_platform.a
set -euo pipefail
cd "$(dirname "$0")/.."
archive=${1:-build/libsievebench_platform.a}
nm -A --defined-only --extern-only "$archive" >/tmp/layer-defined.$$
nm -A --undefined-only "$archive" >/tmp/layer-undefined.$$
trap 'rm -f /tmp/layer-defined.$$ /tmp/layer-undefined.$$' EXIT
python3 - /tmp/layer-defined.$$ /tmp/layer-undefined.$$ <<'PY'
import sys

def rows(path):
    for line in open(path):
        # archive:object: [value] type symbol
        parts = line.split(":", 2)
        if len(parts) < 3:
            continue
        fields = parts[2].split()
        yield parts[1].removesuffix(".cpp.o").removesuffix(".o"), fields[-1]

definer = {}
for obj, symbol in rows(sys.argv[1]):
    definer.setdefault(symbol, obj)
calls = {}
for obj, symbol in rows(sys.argv[2]):
    callee = definer.get(symbol)
    if callee is not None and callee != obj:
        calls.setdefault(obj, set()).add(callee)
import glob, os, re
layer = "src/platform/linux/"
gathers = {"terminal_console": {"terminal_input", "terminal_restore", "terminal_screen"}}
for source in glob.glob(layer + "*.cpp"):
    caller = os.path.basename(source)[:-4]
    for header in re.findall(r'#include "platform/linux/(\w+)\.h"', open(source).read()):
        for callee in gathers.get(header, {header}):
            if callee != caller and os.path.exists(layer + callee + ".cpp"):
                calls.setdefault(caller, set()).add(callee)
for caller in sorted(calls):
    print(f"{caller} -> {', '.join(sorted(calls[caller]))}")

# A depth-first walk: a file met again while it is still on the path closes a circle.
state, path, circles = {}, [], []
def walk(node):
    state[node] = "open"
    path.append(node)
    for callee in sorted(calls.get(node, ())):
        if state.get(callee) == "open":
            circles.append(path[path.index(callee):] + [callee])
        elif callee not in state:
            walk(callee)
    path.pop()
    state[node] = "done"
for node in sorted(calls):
    if node not in state:
        walk(node)
for circle in circles:
    print("circle: " + " -> ".join(circle))
sys.exit(1 if circles else 0)
PY
