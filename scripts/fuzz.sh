#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ with clang (ASan + UBSan) and runs each for the given
# number of seconds: scripts/fuzz.sh <seconds> [target...]. No target names runs every fuzz/*/*_fuzz.cpp.
# Each target keeps its corpus in build-fuzz/corpus/<target>/ and its log in build-fuzz/logs/<target>.log;
# inputs that fail are written as build-fuzz/findings/<target>/crash-*.
# Seeds: the files of fuzz/<folder>/seeds/<target>/, and of every folder (relative to the repository)
# listed in fuzz/<folder>/<target>.seeds.
# VELMO_FUZZ_PARALLEL runs that many targets at once (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -lt 1 || ! "$1" =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/fuzz.sh <seconds> [target...]" >&2
    exit 2
fi
seconds="$1"
shift
dir="build-fuzz"

declare -A sources
for source in fuzz/*/*_fuzz.cpp; do
    name="$(basename "$source" .cpp)"
    sources[$name]="$source"
done
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    mapfile -t targets < <(printf '%s\n' "${!sources[@]}" | sort)
fi
for target in "${targets[@]}"; do
    if [[ -z "${sources[$target]:-}" ]]; then
        echo "no fuzz target $target (known: ${!sources[*]})" >&2
        exit 2
    fi
done

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMO_FUZZ=ON -DVELMO_BUILD_TESTS=OFF >/dev/null
build_targets=()
for target in "${targets[@]}"; do build_targets+=(--target "$target"); done
cmake --build "$dir" --parallel "${VELMO_JOBS:-3}" "${build_targets[@]}"

run_one() {
    local target="$1"
    local source="${sources[$target]}"
    local corpus="$dir/corpus/$target" findings="$dir/findings/$target" log="$dir/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$dir/logs"
    local seeds=()
    [[ -d "$(dirname "$source")/seeds/$target" ]] && seeds+=("$(dirname "$source")/seeds/$target")
    local seed_list="${source%.cpp}.seeds"
    if [[ -f "$seed_list" ]]; then
        while read -r folder; do
            [[ -z "$folder" || "$folder" == \#* ]] && continue
            seeds+=("$folder")
        done <"$seed_list"
    fi
    local status=0
    ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
        -timeout=25 -rss_limit_mb=4096 "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
    local executions
    executions="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)"
    # Slow inputs are noted but are no failure; crashes, leaks, time-outs and memory blow-ups are.
    local found slow
    found="$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)"
    slow="$(find "$findings" -type f -name 'slow-unit-*' | wc -l)"
    printf '%-36s executions %-12s findings %-3s slow %-3s exit %s\n' "$target" "${executions:-?}" "$found" \
        "$slow" "$status"
    [[ $status -eq 0 && $found -eq 0 ]]
}

parallel="${VELMO_FUZZ_PARALLEL:-1}"
failed=0
running=0
for target in "${targets[@]}"; do
    run_one "$target" &
    running=$((running + 1))
    if [[ $running -ge $parallel ]]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [[ $running -gt 0 ]]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit $failed
