#!/usr/bin/env bash
# Builds decode_bench and scans every WAV file under a folder (recursively) as the recording page does, then
# compares each file's decode report with the reference list beside it (NAME.txt, lines
# "HHMMSS SNR DT FREQ ~  MESSAGE", the message cut at its first run of two spaces).
#
#   bash scripts/decode-bench.sh [--mode ft8|ft4] [FOLDER]     (default tests/data/ft8-real)
#
# Per file: messages found, reference messages found / in the list, messages not in the list, messages the
# overlap pass recovered, seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=ft8
if [[ "${1:-}" == "--mode" ]]; then
    mode="$2"
    shift 2
fi
folder="${1:-tests/data/ft8-real}"
dir="${VELMO_BUILD_DIR:-build}"
VELMO_BUILD_DIR="$dir" bash scripts/build.sh decode_bench >/dev/null
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

mapfile -t files < <(find "$folder" -name '*.wav' -type f | LC_ALL=C sort)
if ((${#files[@]} == 0)); then
    echo "no WAV files under $folder" >&2
    exit 1
fi
"$dir/bench/decode_bench" --mode "$mode" --out "$out" "${files[@]}" >"$out/summary.tsv" || true

# Message texts of a report, one a line, with the JSON escapes of this format undone.
report_texts() {
    sed -n 's/^ *"text" : "\(.*\)",\{0,1\}$/\1/p' "$1" | sed -e 's/\\\//\//g' -e 's/\\"/"/g' -e 's/\\\\/\\/g'
}
reference_texts() {
    sed -n 's/^.* ~ *\(.*\)$/\1/p' "$1" | sed -e 's/  .*$//' -e 's/[[:space:]]*$//'
}

mode_word="$(echo "$mode" | tr '[:lower:]' '[:upper:]')"
printf '%-28s %8s %14s %6s %10s %8s\n' file messages reference extra recovered seconds
total_messages=0 total_found=0 total_reference=0 total_extra=0 total_recovered=0 total_seconds=0
for wav in "${files[@]}"; do
    name="$(basename "$wav")"
    rel="${wav#"$folder"/}"
    line="$(awk -F'\t' -v n="$name" '$1 == n {print; exit}' "$out/summary.tsv")"
    if [[ "$line" != *messages=* ]]; then
        reason="${line#*error=}"
        printf '%-28s %s\n' "$rel" "refused: ${reason%%.*}."
        continue
    fi
    seconds="$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line")"
    report="$out/Velmo-$mode_word-${name%.*}.json"
    report_texts "$report" | LC_ALL=C sort -u >"$out/found.txt"
    messages="$(report_texts "$report" | wc -l)"
    recovered="$(grep -c '"recoveryMethod" : "interference' "$report" || true)"
    reference="${wav%.*}.txt"
    if [[ -f "$reference" ]]; then
        reference_texts "$reference" | LC_ALL=C sort -u >"$out/reference.txt"
        in_list="$(wc -l <"$out/reference.txt")"
        found="$(LC_ALL=C comm -12 "$out/found.txt" "$out/reference.txt" | wc -l)"
        extra="$(LC_ALL=C comm -23 "$out/found.txt" "$out/reference.txt" | wc -l)"
        printf '%-28s %8d %14s %6d %10d %8s\n' "$rel" "$messages" "$found/$in_list" "$extra" "$recovered" "$seconds"
        total_found=$((total_found + found))
        total_reference=$((total_reference + in_list))
        total_extra=$((total_extra + extra))
    else
        printf '%-28s %8d %14s %6s %10d %8s\n' "$rel" "$messages" "-" "-" "$recovered" "$seconds"
    fi
    total_messages=$((total_messages + messages))
    total_recovered=$((total_recovered + recovered))
    total_seconds="$(awk -v a="$total_seconds" -v b="$seconds" 'BEGIN {printf "%.2f", a + b}')"
done
printf '%-28s %8d %14s %6d %10d %8s\n' total "$total_messages" "$total_found/$total_reference" "$total_extra" \
    "$total_recovered" "$total_seconds"
echo "($(nproc) cores; reference and extra count distinct message texts)"
