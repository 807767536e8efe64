#!/usr/bin/env bash
# Fails, listing the files, when a C++ file of src/, tests/, bench/ or fuzz/ differs from what clang-format
# makes of it (settings in .clang-format). Fix with: clang-format -i <files>
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    'fuzz/*.cpp' 'fuzz/*.h')
else
  mapfile -t files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
fi
# One clang-format for the whole list: starting one per file costs minutes on a loaded machine. It goes on
# past a file that differs and names every place as "file:line:column: error: ...".
if output=$(printf '%s\0' "${files[@]}" | xargs -0 -r clang-format --dry-run --Werror 2>&1); then
  echo "Format: ${#files[@]} files checked, all formatted."
  exit 0
fi
unformatted=$(printf '%s\n' "$output" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' |
  sort -u)
if [ -z "$unformatted" ]; then
  # Not a formatting difference (an unreadable file, a broken .clang-format): show what clang-format said.
  printf '%s\n' "$output" >&2
  echo "clang-format failed." >&2
  exit 1
fi
echo "These files are not formatted (run clang-format -i on them):"
echo "$unformatted" | sed 's/^/  /'
exit 1
