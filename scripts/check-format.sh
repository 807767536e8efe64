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
unformatted=$(printf '%s\0' "${files[@]}" | xargs -0 -r -n 20 -P "$(nproc)" sh -c '
  for f do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh | sort -u)
if [ -n "$unformatted" ]; then
  echo "These files are not formatted (run clang-format -i on them):"
  echo "$unformatted" | sed 's/^/  /'
  exit 1
fi
echo "Format: ${#files[@]} files checked, all formatted."
