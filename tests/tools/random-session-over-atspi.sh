#!/usr/bin/env bash
# Long random sessions of the sanitizer build (random-session-over-atspi.py), several seeds side by side on a
# loaded machine, until they have run MINUTES in all; freed memory is filled, so a use of it shows. A test
# tool, not part of the suite; needs what the .py needs and stress-ng:
#
#   cmake --preset sanitize && cmake --build build-sanitize --target velmo-varovoz dx_cluster_test_node
#   tests/tools/random-session-over-atspi.sh OUT_DIR [MINUTES] [PARALLEL] [FIRST_SEED] [STRESS_CPUS]
#
# MINUTES 30, PARALLEL 3, FIRST_SEED 1 and STRESS_CPUS 8 unless given; BUILD (build-sanitize unless set) is the
# build folder. Each seed runs 10 minutes in OUT_DIR/seed-N (its steps, the program's output, the listener's
# reads); a seed that ended on a report says so, and `random-session-over-atspi.py --seed N` replays it.
# Prints one line per seed, then the minutes run, the seeds, the reports and the 'Accessible invalid' warnings.
set -euo pipefail
out=${1:?a folder for the sessions}
minutes=${2:-30}
parallel=${3:-3}
seed=${4:-1}
cpus=${5:-8}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD:-$root/build-sanitize}
mkdir -p "$out"
export ASAN_OPTIONS="max_free_fill_size=4096:free_fill_byte=190:detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1"
stress=
if [ "$cpus" -gt 0 ]; then
    stress-ng --cpu "$cpus" --timeout "$((minutes * 2 + 30))m" >/dev/null 2>&1 &
    stress=$!
fi
trap '[ -z "$stress" ] || kill -INT "$stress" 2>/dev/null || true' EXIT
began=$(date +%s)
run=0
while [ $(( $(date +%s) - began )) -lt $((minutes * 60)) ]; do
    pids=()
    for _ in $(seq "$parallel"); do
        /usr/bin/python3 "$here/random-session-over-atspi.py" --seed "$seed" --minutes 10 --out "$out/seed-$seed" \
            "$build" >"$out/seed-$seed.line" 2>"$out/seed-$seed.err" &
        pids+=($!)
        seed=$((seed + 1))
    done
    for pid in "${pids[@]}"; do wait "$pid" || true; done
    run=$((run + 1))
done
total=0
reports=0
invalid=0
seeds=0
for line in "$out"/seed-*.line; do
    [ -s "$line" ] || { echo "$(basename "$line" .line): no result ($(tail -1 "${line%.line}.err"))"; continue; }
    cat "$line"
    seeds=$((seeds + 1))
    total=$(awk -v t="$total" '{for (i = 1; i <= NF; i++) if ($(i + 1) == "min,") print t + $i}' "$line")
    reports=$((reports + $(sed -n 's/.* \([0-9]*\) reports.*/\1/p' "$line")))
    invalid=$((invalid + $(sed -n "s/.* \([0-9]*\) 'Accessible invalid'.*/\1/p" "$line")))
done
echo "in all: $total program-minutes over $seeds seeds ($(( ($(date +%s) - began) / 60 )) min of wall clock)," \
    "$reports reports, $invalid 'Accessible invalid' warnings"
