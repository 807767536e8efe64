#!/usr/bin/env bash
# Dependencies between the folders of src/ point one way: fails, listing them, when two folders include
# each other (a folder counts with all its sub-folders, e.g. live/ui is part of live).
#   scripts/check-includes.sh            fails on such a pair
#   scripts/check-includes.sh --report   lists the pairs and passes
set -euo pipefail
cd "$(dirname "$0")/.."
report_only=0
[ "${1:-}" = "--report" ] && report_only=1
python3 - "$report_only" <<'PY'
import os, re, sys
from collections import defaultdict

report_only = sys.argv[1] == "1"
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
folders = {d for d in os.listdir("src") if os.path.isdir(os.path.join("src", d))}
# (from, to) -> first file:line seen
edges = {}
for root, _, names in os.walk("src"):
    for name in sorted(names):
        if not name.endswith((".cpp", ".h")):
            continue
        path = os.path.join(root, name)
        source = path.split(os.sep)[1]
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = include.match(line)
                if not m:
                    continue
                target = m.group(1).split("/")[0]
                if target in folders and target != source:
                    edges.setdefault((source, target), f"{path}:{number}")
pairs = sorted({tuple(sorted(e)) for e in edges if (e[1], e[0]) in edges})
if not pairs:
    print("Includes: no two folders of src/ include each other.")
    sys.exit(0)
print("Folders of src/ that include each other:")
for a, b in pairs:
    print(f"  {a} <-> {b}: {edges[(a, b)]} includes {b}/, {edges[(b, a)]} includes {a}/")
sys.exit(0 if report_only else 1)
PY
