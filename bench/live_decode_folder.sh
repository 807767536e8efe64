#!/usr/bin/env bash
# Runs live_decode_bench on every cycle of the busy 20 m folder, each with its neighbours as the audio before
# and after it, and prints the median first delivery per file, then their mean, median and worst. Run it on
# two cores, as a live receiver would have:
#
#   taskset -c 0,1 bash bench/live_decode_folder.sh [BENCH_BINARY] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
bench="${1:-build/bench/live_decode_bench}"
runs="${2:-3}"
folder=tests/data/ft8-real/20m_busy
mapfile -t files < <(find "$folder" -name 'test_*.wav' | LC_ALL=C sort)
n=${#files[@]}
medians=()
for ((i = 0; i < n; ++i)); do
    before="${files[$(((i + n - 1) % n))]}"
    after="${files[$(((i + 1) % n))]}"
    median="$("$bench" --runs "$runs" "${files[$i]}" "$before" "$after" |
        sed -n 's/^first delivery.*median \([0-9.]*\) s.*/\1/p')"
    printf '%s\t%s\n' "$(basename "${files[$i]}")" "$median"
    medians+=("$median")
done
printf '%s\n' "${medians[@]}" | LC_ALL=C sort -g | awk '
    { v[NR] = $1; sum += $1 }
    END {
        median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "first delivery over %d files: mean %.3f s, median %.3f s, worst %.3f s\n", NR, sum / NR, median, v[NR]
    }'
echo "(load: $(cut -d' ' -f1-3 /proc/loadavg))"
