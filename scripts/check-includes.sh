#!/usr/bin/env bash
# Dependencies between the folders of src/ follow the floor table of docs/architecture.md: fails, naming
# file:line and the rule, on any include of another folder that the table does not allow, and when the
# table in docs/architecture.md and the one below no longer say the same.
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
    "ft8": ["support/cancellation_flag.h", "support/temporary_files.h", "support/json_string_escape.h"],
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


include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
for root, dirs, names in os.walk("src"):
    dirs.sort()
    for name in sorted(names):
        if not name.endswith((".cpp", ".h")):
            continue
        path = os.path.join(root, name)
        source_folder, ui = FILE_RULES.get(path) or part(os.path.relpath(path, "src"))
        (parts, headers), text = rule(source_folder, ui)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = include.match(line)
                if not m:
                    continue
                target = m.group(1)
                target_folder, target_ui = part(target)
                if target_folder not in folders:
                    continue  # a system or generated header
                if (target_folder, target_ui) in parts or target in headers:
                    continue
                problems.append(f'{path}:{number}: includes "{target}"; {text}')

# The table in docs/architecture.md says the same: in a folder's row, the "may include" column names in
# backticks the folder's entries above and its ui/ folder's extras ("every folder" stands for "*").
doc_rows = {}
with open("docs/architecture.md", encoding="utf-8") as f:
    in_floors = False
    for line in f:
        if line.startswith("## "):
            in_floors = line.strip() == "## Floors and libraries"
        m = re.match(r"^\|\s*\d+\s*\|\s*`src/([a-z0-9]+)/(ui/)?`\s*\|.*\|\s*([^|]*)\|\s*$", line)
        if in_floors and m:
            names = [n.rstrip("/") for n in re.findall(r"`([^`]+)`", m.group(3)) if n != "ui/"]
            if "every folder" in m.group(3):
                names.append("*")
            doc_rows[(m.group(1), bool(m.group(2)))] = sorted(names)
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
