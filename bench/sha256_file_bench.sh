#!/usr/bin/env bash
# Hashing throughput of the firmware verifier against sha256sum on the same 1-GiB file, side by side:
# bench/sha256_file_bench.sh [runs]. Both read the file from the page cache after a first untimed run of
# each; the runs alternate so a drifting machine affects both alike. Prints each run's seconds and the
# median ratio sha256sum/verifier (above 1.0: the verifier is faster).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
bench="${VELMO_BUILD_DIR:-build}/bench/sha256_file_bench"
file="$(mktemp "${TMPDIR:-/tmp}/velmo-sha256-XXXXXX.bin")"
trap 'rm -f "$file"' EXIT
head -c 1073741824 /dev/urandom > "$file"

seconds() { # prints the wall seconds of one run of the command
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

ours=$("$bench" "$file" 2>/dev/null | cut -d' ' -f1)
theirs=$(sha256sum "$file" | cut -d' ' -f1)
[[ "$ours" == "$theirs" ]] || { echo "digests differ: $ours $theirs" >&2; exit 1; }

ratios=()
for ((i = 1; i <= runs; i++)); do
    a=$(seconds "$bench" "$file")
    b=$(seconds sha256sum "$file")
    ratio=$(echo "$b / $a" | bc -l)
    ratios+=("$ratio")
    printf 'run %d: verifier %.3f s, sha256sum %.3f s, ratio %.2f\n' "$i" "$a" "$b" "$ratio"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
printf 'median ratio sha256sum/verifier: %.2f\n' "$median"
