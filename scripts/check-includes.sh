#!/usr/bin/env bash
# Dependencies between the folders of src/ (and the sub-folders of logbook/ and live/) follow the floor table
# of docs/architecture.md: fails, naming file:line and the rule, on any include of another folder that the
# table does not allow, and when the table in docs/architecture.md and the one below no longer say the same.
#   scripts/check-includes.sh            fails on such an include
#   scripts/check-includes.sh --report   lists them and passes
set -euo pipefail
cd "$(dirname "$0")/.."
report_only=0
[ "${1:-}" = "--report" ] && report_only=1
python3 - "$report_only" <<'PY'
import os, re, sys

# The "may include" column of the floor table: what each folder of src/ includes besides itself, each on a
# lower floor. An entry names a folder ("radio", with its sub-folders) or a single header
# ("support/cancellation_flag.h"); "*" is every folder. A ui/ folder may include its own folder, what that
# folder may, and the ui/ folders of those; no folder outside ui/ includes a ui/ header.
MAY_INCLUDE = {
    "support": [],
    "radio": [],
    # The engine stays free of Qt: only the plain C++ headers of support/.
    "ft8": ["support/cancellation_flag.h", "support/temporary_files.h", "support/json_string_escape.h",
            "support/file_names.h"],
    "family": ["support"],
    "cat": ["radio", "support"],
    "logbook": ["radio", "support"],
    "maintenance": ["radio", "support"],
    "digital": ["ft8"],
    "station": ["cat", "radio", "support"],
    "dxcluster": ["logbook", "radio", "support"],
    "recording": ["digital", "ft8", "support"],
    "live": ["digital", "ft8", "support"],
    "operating": ["digital", "ft8", "logbook", "radio", "support"],
    "app": ["*"],
}
# What a ui/ folder may include on top of the rule above.
UI_ALSO = {
    "digital": ["support/ui"],
}
# Folders whose sub-folders keep an order of their own (their rows in the floor table): a source in one of
# these sub-folders includes, of its folder, only its own sub-folder and those its entry names, never the
# folder's top; the top and ui/ may include every sub-folder. Every sub-folder but ui/ has an entry.
SUB_FLOORS = {
    "logbook": {"contact": [], "file": ["contact"], "adif": ["contact", "file"]},
    "live": {"cycles": [], "capture": ["cycles"], "clock": ["cycles"]},
}
# Single files that follow the rule of another folder: the process entry stands with the window (app/ui/).
FILE_RULES = {
    "src/app/main.cpp": ("app", True),
}

report_only = sys.argv[1] == "1"
folders = sorted(d for d in os.listdir("src") if os.path.isdir(os.path.join("src", d)))
problems = []

for folder in sorted(set(folders) - set(MAY_INCLUDE)):
    problems.append(f"scripts/check-includes.sh: src/{folder}/ has no row in the floor table")
for folder in sorted(set(MAY_INCLUDE) - set(folders)):
    problems.append(f"scripts/check-includes.sh: the floor table names src/{folder}/, which does not exist")


# The table itself points one way: no folder reaches itself through the folders it may include.
def reaches(start, folder, seen):
    for entry in MAY_INCLUDE.get(folder, []):
        target = entry.split("/")[0]
        if target == start:
            return True
        if target != "*" and target not in seen and reaches(start, target, seen | {target}):
            return True
    return False


for folder in MAY_INCLUDE:
    if folder != "app" and reaches(folder, folder, {folder}):
        problems.append(f"scripts/check-includes.sh: src/{folder}/ reaches itself through the floor table")

for folder, order in SUB_FLOORS.items():
    present = {d for d in os.listdir(os.path.join("src", folder))
               if os.path.isdir(os.path.join("src", folder, d)) and d != "ui"}
    for sub in sorted(present - set(order)):
        problems.append(f"scripts/check-includes.sh: src/{folder}/{sub}/ has no row in the floor table")
    for sub in sorted(set(order) - present):
        problems.append(f"scripts/check-includes.sh: the floor table names src/{folder}/{sub}/, which does not exist")
    for sub, below in order.items():
        for target in below:
            if target not in order or sub in order[target] or target == sub:
                problems.append(f"scripts/check-includes.sh: src/{folder}/{sub}/ may include {folder}/{target}/, "
                                "which is no sub-folder below it")


def part(path):
    """'live/ui/x.h' -> ('live', True); 'ft8/audio/y.h' -> ('ft8', False)."""
    pieces = path.split("/")
    return pieces[0], len(pieces) > 2 and pieces[1] == "ui"


def allowed(entries, ui):
    """The (folder, ui) parts and single headers the entries allow; a ui/ folder also gets their ui/."""
    parts, headers = set(), set()
    for entry in entries:
        if entry == "*":
            parts |= {(f, False) for f in folders} | ({(f, True) for f in folders} if ui else set())
        elif entry.endswith(".h"):
            headers.add(entry)
        elif entry.endswith("/ui"):
            parts.add((entry[:-3], True))
        else:
            parts.add((entry, False))
            if ui:
                parts.add((entry, True))
    return parts, headers


def rule(source_folder, ui):
    entries = [source_folder] + MAY_INCLUDE.get(source_folder, [])
    if ui:
        entries += UI_ALSO.get(source_folder, [])
    parts, headers = allowed(entries, ui)
    if ui:
        parts.add((source_folder, True))
    named = ", ".join("every folder" if e == "*" else e if e.endswith(".h") else f"{e}/"
                      for e in MAY_INCLUDE.get(source_folder, [])) or "nothing of the program"
    if ui:
        extra = "".join(f", {e}/" for e in UI_ALSO.get(source_folder, []))
        text = (f"{source_folder}/ui/ may include {source_folder}/, what {source_folder}/ may "
                f"({named}){extra}, and the ui/ folders of those")
    else:
        text = f"{source_folder}/ may include itself and {named}, no ui/ header"
    return (parts, headers), text


def sub_floor(path):
    """'live/capture/x.h' -> ('live', 'capture'); the folder's top -> (folder, ''); elsewhere None."""
    pieces = path.split("/")
    if pieces[0] not in SUB_FLOORS or (len(pieces) > 2 and pieces[1] == "ui"):
        return None
    return pieces[0], pieces[1] if len(pieces) > 2 else ""


def sub_floor_breach(source, target):
    """The rule a source in an ordered sub-folder breaks by including target, or None."""
    here, there = sub_floor(source), sub_floor(target)
    if not here or not here[1] or not there or here[0] != there[0] or here[1] == there[1]:
        return None
    folder, sub = here
    below = SUB_FLOORS[folder].get(sub, [])
    if there[1] in below:
        return None
    named = ", ".join(f"{folder}/{b}/" for b in below) or f"no other part of {folder}/"
    return f"{folder}/{sub}/ may include, of {folder}/, itself and {named}"


# Both forms: every library puts src/ on the include path, so <cat/x.h> reaches the same header as "cat/x.h".
# An angle include that names no folder of src/ is a system or Qt header.
include = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
for root, dirs, names in os.walk("src"):
    dirs.sort()
    for name in sorted(names):
        if not name.endswith((".cpp", ".h")):
            continue
        path = os.path.join(root, name)
        source = os.path.relpath(path, "src")
        source_folder, ui = FILE_RULES.get(path) or part(source)
        (parts, headers), text = rule(source_folder, ui)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = include.match(line)
                if not m:
                    continue
                target = m.group(2)
                written = f'"{target}"' if m.group(1) == '"' else f"<{target}>"
                target_folder, target_ui = part(target)
                if target_folder not in folders:
                    continue  # a system or generated header
                if not ((target_folder, target_ui) in parts or target in headers):
                    problems.append(f"{path}:{number}: includes {written}; {text}")
                    continue
                breach = sub_floor_breach(source, target)
                if breach:
                    problems.append(f"{path}:{number}: includes {written}; {breach}")

# The table in docs/architecture.md says the same: in a folder's row, the "may include" column names in
# backticks the folder's entries above and its ui/ folder's extras ("every folder" stands for "*"); a
# sub-folder's row names, in backticks, the sub-folders of its folder it may include ("live/cycles/").
floor_lines = []
with open("docs/architecture.md", encoding="utf-8") as f:
    in_floors = False
    for line in f:
        if line.startswith("## "):
            in_floors = line.strip() == "## Floors and libraries"
        elif in_floors:
            floor_lines.append(line)
doc_rows = {}
doc_sub_rows = {}
for line in floor_lines:
    m = re.match(r"^\|\s*\d+\s*\|\s*`src/([a-z0-9]+)/(ui/)?`\s*\|.*\|\s*([^|]*)\|\s*$", line)
    if m:
        names = [n.rstrip("/") for n in re.findall(r"`([^`]+)`", m.group(3)) if n != "ui/"]
        if "every folder" in m.group(3):
            names.append("*")
        doc_rows[(m.group(1), bool(m.group(2)))] = sorted(names)
    m = re.match(r"^\|\s*\d+\s*\|\s*`src/([a-z0-9]+)/([a-z0-9]+)/`\s*\|.*\|\s*([^|]*)\|\s*$", line)
    if m and m.group(2) != "ui":
        subs = [n.split("/")[1] for n in re.findall(r"`([a-z0-9]+/[a-z0-9]+)/`", m.group(3))
                if n.split("/")[0] == m.group(1)]
        doc_sub_rows[(m.group(1), m.group(2))] = sorted(subs)
expected_sub_rows = {(folder, sub): sorted(below) for folder, order in SUB_FLOORS.items()
                     for sub, below in order.items()}
for key in sorted(set(doc_sub_rows) | set(expected_sub_rows)):
    if doc_sub_rows.get(key) != expected_sub_rows.get(key):
        said = ", ".join(doc_sub_rows[key]) if key in doc_sub_rows else "no row"
        script = ", ".join(expected_sub_rows[key]) if key in expected_sub_rows else "no entry"
        problems.append(f"docs/architecture.md: the floor table's row for src/{key[0]}/{key[1]}/ says ({said}), "
                        f"scripts/check-includes.sh says ({script})")

for folder, entries in MAY_INCLUDE.items():
    expected = sorted(entries + UI_ALSO.get(folder, []))
    if doc_rows.get((folder, False)) != expected:
        said = ", ".join(doc_rows[(folder, False)]) if (folder, False) in doc_rows else "no row"
        problems.append(f"docs/architecture.md: the floor table's row for src/{folder}/ says ({said}), "
                        f"scripts/check-includes.sh says ({', '.join(expected)})")

if not problems:
    print("Includes: every include of src/ is one the floor table allows.")
    sys.exit(0)
print("Includes outside the floor table (docs/architecture.md, \"Floors and libraries\"):")
for problem in problems:
    print(f"  {problem}")
sys.exit(0 if report_only else 1)
PY
