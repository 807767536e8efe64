#!/usr/bin/env bash
# Configures and builds into build/ (optimised with debug info).
# Arguments are build targets; none builds everything.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${VELMO_BUILD_DIR:-build}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VELMO_CMAKE_ARGS:-}
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" --parallel "${VELMO_JOBS:-$(nproc)}" "${targets[@]}"
