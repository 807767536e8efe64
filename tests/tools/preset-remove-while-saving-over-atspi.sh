#!/usr/bin/env bash
# Verification tool, not part of the suite: is Remove preset, pressed while a Save preset lands, taken or told?
# Every fsync, fdatasync and rename takes SLOW_MS (300 unless given; slow-disk.sh, strace), so a save lands
# about a second after its press. ROUNDS times (22): Save preset S<k> (Return in the name field), and DELAY
# after it (0.2 s, then 0.05 s more each round, round again after 22, so the presses fall before, on and
# after the save's landing) Remove of the preset saved the round before pressed, whose row the save's landing
# redraws: through its accessibility action (PRESS_BY=action, as a screen reader's or a voice control's press,
# whose click comes 0.1 s later), or by Space held 0.15 s on it (PRESS_BY=key). Prints per round the delay
# and whether the removal was done (the preset gone from the settings file) and told (the preset line saying
# "Preset removed from this Mac."), and how many presses were neither. It checks its precondition (each
# round's save stored) and says when it failed. Display DISPLAY_NUMBER (a free one unless set).
#
#   [PRESS_BY=action|key] tests/tools/preset-remove-while-saving-over-atspi.sh DIR [SLOW_MS] [ROUNDS]
# shellcheck disable=SC2154,SC2317 # dir, slow, log and window come from slow-disk-session.sh; the waits call the checks
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck disable=SC2034 # for slow-disk.sh
SLOW_BY=${SLOW_BY:-strace}
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "${1:?a folder}" "${2:-300}"
rounds=${3:-22}
settings="$XDG_CONFIG_HOME/Velmo Varovoz/user-defaults.ini"
start_listening_then_program
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
xdotool mousemove 1500 990 click 1
sleep 0.5
tab_to "text 'Preset name'"
xdotool key ctrl+a
xdotool type --delay 20 "S0"
xdotool key Return
sleep $((slow * 6 / 1000 + 2))

# One driver for every round: a start per press would take longer than the delays themselves.
/usr/bin/python3 - "$here" "$settings" "$rounds" "$slow" "${PRESS_BY:-action}" "$log" "$began" <<'PYEOF'
import re, subprocess, sys, time
sys.path.insert(0, sys.argv[1])
import atspi_focus, pyatspi
settings, rounds, slow, press_by = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
log, began = sys.argv[6], float(sys.argv[7])


def mark(what):
    with open(log, "a") as out:
        out.write(f"## {what} at {time.time() - began:.3f}\n")


def landed(k):
    """Seconds from round K's Return to the save's sentence heard after it, or None."""
    at = None
    for line in open(log, encoding="utf-8", errors="replace"):
        if line.startswith(f"## RETURN {k} at "):
            at = float(line.split()[-1])
        elif at is not None and "'Saved for G90." in line and not line.startswith("##"):
            return float(line.split()[0]) - at
    return None

def stored():
    text = open(settings, encoding="utf-8").read()
    return re.findall(r'name\\":\\"(S[0-9]+)', text)

app = atspi_focus.application()
field = status = None
for acc, _ in atspi_focus.walk(app):
    role, name = acc.getRoleName(), acc.name or ""
    if role == "text" and name == "Preset name":
        field = acc
    elif role == "label" and name.startswith("Saved for G90."):
        status = acc
if field is None or status is None:
    sys.exit("PRECONDITION FAILED: no preset name field or preset line on the bus")
card = field.parent
while card is not None and not any((c.name or "").startswith("Saved frequencies") for c in
                                   (card.getChildAtIndex(i) for i in range(card.childCount))):
    card = card.parent

def remove_of(preset):
    for acc, _ in atspi_focus.walk(card):
        if acc.getRoleName() == "push button" and (acc.name or "").startswith(f"Remove preset \u2068{preset}\u2069 at"):
            return acc
    return None

lost, failed = 0, False
print("round  delay  save heard after  save stored  removal done  told")
for k in range(1, rounds + 1):
    delay = 0.2 + (k - 1) % 22 * 0.05
    remove = remove_of(f"S{k - 1}")
    if remove is None:
        print(f"PRECONDITION FAILED: no Remove of S{k - 1} on the bus", file=sys.stderr)
        failed = True
        break
    field.queryComponent().grabFocus()
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "ctrl+a"])
    subprocess.run(["xdotool", "type", "--delay", "20", f"S{k}"])
    subprocess.run(["xdotool", "key", "Return"])
    pressed = time.time()
    mark(f"RETURN {k}")
    if press_by == "key":
        remove.queryComponent().grabFocus()
    time.sleep(max(0.0, pressed + delay - time.time()))
    mark(f"PRESS {k}")
    if press_by == "key":
        subprocess.run(["xdotool", "keydown", "space"])
        time.sleep(0.15)
        subprocess.run(["xdotool", "keyup", "space"])
    else:
        try:
            remove.queryAction().doAction(0)
        except Exception as error:  # the button went before the press reached it
            print(f"round {k}: the press did not reach Remove of S{k - 1}: {error}", file=sys.stderr)
    time.sleep(slow * 8 / 1000 + 1.5)
    names = stored()
    done = f"S{k - 1}" not in names
    told = "Preset removed from this Mac." in (status.name or "")
    if f"S{k}" not in names:
        print(f"PRECONDITION FAILED: round {k}: S{k} not stored", file=sys.stderr)
        failed = True
    lost += not done and not told
    heard = landed(k)
    heard = f"{heard:.2f}s" if heard is not None else "–"
    print(f"{k:5d}  {delay:4.2f}s  {heard:16s}  {'yes' if f'S{k}' in names else 'NO':11s}  {'yes' if done else 'NO':12s}  "
          f"{'yes' if told else 'NO'}")
print(f"presses ({press_by}) neither done nor told: {lost} of {rounds}")
sys.exit(1 if failed else 0)
PYEOF
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
# Quit as the operator does, and let the slowed disk finish what the quit writes.
xdotool key ctrl+q
gone() { ! alive "$(cat "$dir/app.pid")"; }
wait_for $((slow * 12 / 1000 + 30)) "the program's end after Quit" gone
