#!/usr/bin/env bash
# A pressed write killed (kill -9) part-way, RUNS times (5 unless set): is the file after the old one or the
# new one whole, never a mix? Every fsync, fdatasync and rename waits SLOW_MS (2000 unless given) before it
# runs (slow-disk.sh's preloaded shim: strace's delayed injection lost delays here), the write pressed by keys,
# and the program killed a different time after a new temporary shows beside the file (0, 0.7, 1.4 … times
# SLOW_MS: before and after the rename, which comes two waits after the temporary).
# WRITER picks the write:
#   contact  Save contact (N0NEW<run>) on the Logbook, over logbook-v1.json;
#   preset   Save preset (KILL<run>) on Station, over the settings file;
#   backup   Save JSON backup… on the Logbook into an existing backup file, its replacement confirmed.
# Prints, per run, the kill's offset, the temporaries seen, and the file's state: OLD (byte for byte), NEW
# (whole and holding the write) or MIX. Then a start over the ordinary disk: the temporaries it left.
# With KEY=1 nothing is killed: Tab is pressed 0.5 s after the temporary shows, while the write waits on the
# disk, and the time until the focus arrives is printed; the file is judged 3 x SLOW_MS + 3 s later (NEW
# wanted), and Tab is timed again with no write under way. A test tool, not part of the suite:
#
#   tests/tools/kill-during-write-over-atspi.sh DIR WRITER [SLOW_MS]   (its own session in DIR)
# shellcheck disable=SC2154 # dir, slow, logbook and window come from slow-disk-session.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
writer=${2:?contact, preset or backup}
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "${1:?a folder}" "${3:-2000}"
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
settings="$XDG_CONFIG_HOME/Velmo Varovoz/user-defaults.ini"
case "$writer" in
contact) target=$logbook ;;
preset) target=$settings ;;
backup) target="$dir/backup.json" ;;
*) fail "WRITER is contact, preset or backup, not $writer" ;;
esac
temporaries() {
    find "$(dirname "$target")" -maxdepth 1 -type f \( -name '.velmo-tmp-*' -o -name "$(basename "$target").tmp-*" \)
}
# OLD, NEW or MIX: the file against the bytes before and what the run's write makes.
state() { # run
    if cmp -s "$target" "$dir/old"; then echo OLD; return; fi
    python3 - "$writer" "$target" "$dir/old" "$1" <<'PY'
import json, sys
writer, path, old, run = sys.argv[1:]
text = open(path, encoding="utf-8", errors="strict").read()
if writer in ("contact", "backup"):
    try:
        after = json.loads(text)
        calls = [c["callsign"] for c in after["contacts"]]
    except Exception as e:
        print(f"MIX (not whole JSON: {e})"); sys.exit()
    before = [c["callsign"] for c in json.load(open(old))["contacts"]]
    if writer == "contact":
        ok = sorted(calls) == sorted(before + [f"N0NEW{run}"])
    else:
        ok = "K1ABC" in calls and "W1AW" in calls
    print("NEW" if ok else f"MIX (calls {calls})")
else:
    old_lines = set(open(old, encoding="utf-8").read().splitlines())
    lines = text.splitlines()
    ok = text.endswith("\n") and f"KILL{run}" in text and all(
        l in lines for l in old_lines if not l.startswith("velmoFrequencyPresets"))
    print("NEW" if ok else f"MIX ({len(lines)} lines, KILL{run} {'in' if f'KILL{run}' in text else 'not in'} it)")
PY
}
press_write() { # run
    case "$writer" in
    contact)
        type_into_add_form "N0NEW$1" 14.074
        tab_to "push button 'Save contact'"
        xdotool key space
        ;;
    preset)
        tab_to "text 'Preset name'"
        xdotool type --delay 20 "KILL$1"
        xdotool key Return
        ;;
    backup)
        tab_to "tree 'Pages'"
        press End Up
        sleep 1
        tab_to "push button 'Save JSON backup"
        xdotool key space
        panel_open() { xdotool search --onlyvisible --name '^Save JSON backup$' >/dev/null 2>&1; }
        wait_for 30 "the Save JSON backup panel opening" panel_open
        sleep 0.5
        xdotool key ctrl+a
        xdotool type --delay 5 "$target"
        xdotool key Return
        # The toolkit asks whether to replace the file.
        sleep 1.5
        xdotool key alt+y
        # No window manager: the closed panel left the X focus on the root window.
        sleep 0.3
        xdotool windowfocus "$window"
        ;;
    esac
}
write_small_logbook K1ABC W1AW
[ -s "$settings" ] || { mkdir -p "$(dirname "$settings")"; printf '[General]\ndigitalOwnCall=K1OLD\n' >"$settings"; }
start_listening_then_program
for run in $(seq "${RUNS:-5}"); do
    [ "$run" = 1 ] || start_program "$dir/slow-program.sh"
    # Each run's backup replaces one the write's bytes cannot equal.
    [ "$writer" != backup ] || echo '{"schemaVersion": 1, "contacts": [{"callsign": "OLD'"$run"'"}]}' >"$target"
    cp "$target" "$dir/old"
    temporaries >"$dir/temporaries.before"
    xdotool mousemove 1500 990 click 1
    sleep 0.5
    press_write "$run"
    seen() { [ "$({ temporaries | grep -vxFf "$dir/temporaries.before" || true; } | wc -l)" -gt 0 ]; }
    wait_for 60 "a temporary beside $(basename "$target")" seen
    if [ -n "${KEY:-}" ]; then
        sleep 0.5
        focuses=$(grep -c ' FOCUS ' "$log" || true)
        asked=$(now_us)
        xdotool key Tab
        answered() { [ "$(grep -c ' FOCUS ' "$log" || true)" -gt "$focuses" ]; }
        wait_for 30 "the focus moving after Tab" answered
        took=$(( ($(now_us) - asked) / 1000 ))
        still=$({ temporaries | grep -vxFf "$dir/temporaries.before" || true; } | wc -l)
        sleep $((slow * 3 / 1000 + 3))
        # The same key with no write under way, for the load's own share.
        focuses=$(grep -c ' FOCUS ' "$log" || true)
        asked=$(now_us)
        xdotool key Tab
        wait_for 30 "the focus moving after Tab" answered
        idle_took=$(( ($(now_us) - asked) / 1000 ))
        echo "run $run: Tab during the write (its temporary there: $still) answered in $took ms, with no write" \
            "in $idle_took ms; the file: $(state "$run")"
        stop_program
        continue
    fi
    offset=$(awk -v r="$run" -v s="$slow" 'BEGIN { printf "%.1f", (r - 1) * s / 1000 * 0.7 }')
    sleep "$offset"
    before=$({ temporaries | grep -vxFf "$dir/temporaries.before" || true; } | wc -l)
    kill -9 "$(program_pid)"
    gone() { ! xdotool search --onlyvisible --name '^Velmo Varovoz$' >/dev/null 2>&1; }
    wait_for 30 "the window gone after kill -9" gone
    echo "run $run: killed ${offset} s after the temporary showed ($before new temporary then), the file: $(state "$run")," \
        "temporaries left $(temporaries | wc -l)"
done
start_program "$root/build/velmo-varovoz"
sleep 2
echo "after a start over the ordinary disk: $(temporaries | wc -l) temporaries beside $(basename "$target")"
