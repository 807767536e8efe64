#!/usr/bin/python3
"""Pastes from a clipboard owner that answers one request and leaves (xclip -loops 1, as short-lived programs
put text there), by keys, into each text area of the running program, while a probe asks the window its name
over the accessibility bus every 50 ms; then "Your callsign" and "Radio IPv4 address" given 100 characters
over the bus, and what the settings file then holds. A test tool, not part of the suite; needs xclip, xdotool
and python3-pyatspi, and runs in a session of its own (bus_session.py):

  tests/tools/pastes-over-atspi.py [--pastes N] [BUILD_DIR]

For each text area (the DX transcript, "Inspect a CAT report", the Add contact form's notes): N pastes (10
unless given), 43 characters and 200 KB in lines in turn, each into the emptied field with a new owner; for
each, whether the program lived, how much the field kept and what it said, and whether the owner was asked;
then the longest silence the probe heard over that area's pastes (the longest time between two answers);
then one paste from an owner that offers only a picture, one from an owner stopped before it answers, and
one from an owner stopped for 2 s while " TYPED" is typed after Ctrl+V (each silence measured over 12 s),
and the same stopped owner pasted into "Your callsign"; five pastes of a letter under 50,000 marks into "Hexadecimal frame"; a text holding isolation marks
copied by keys, as another program reads it from the clipboard. With SHOT set to a folder, screenshots of the
owner offering no text, of the late owner's paste and of the stored fields given 100 characters are saved there.
Exits 1 when the program ended, or a precondition failed (with a sentence saying which).
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
AREAS = [("DX Cluster", "DX cluster transcript to parse locally"), ("CAT Studio", "Inspect a CAT report"),
         ("Logbook", "Contact notes (optional)")]
SHORT = "DX de Q2XYZ:    14074.0  Q1ABC       FT8 -1"  # 43 characters
LINE = "DX de Q2XYZ:    14074.0  Q1ABC       FT8 -12 dB       1200Z\n"
LONG = (LINE * (200_000 // len(LINE) + 1))[:200_000]
STORED = [("FT8 / FT4", "Your callsign", "Q1ABC" + "X" * 95), ("Radio Screen", "Radio IPv4 address", "192.0.2.1" + "9" * 91)]


def fail(sentence):
    sys.exit(f"{os.path.basename(sys.argv[0])}: {sentence}")


def probe(log, pid):
    """Asks the program (PID) for its name and its window's name every 50 ms, appending the time of each answer
    to LOG, until the program ends."""
    from atspi_long_texts import own_application
    os.environ["APP_PID"] = str(pid)
    app = own_application()
    with open(log, "a") as out:
        while os.path.exists(f"/proc/{pid}"):
            try:
                _ = app.name, app.getChildAtIndex(0).name
            except Exception:  # the program ended, or did not answer within the call's wait
                continue
            out.write(f"{time.time():.3f}\n")
            out.flush()
            time.sleep(0.05)


def longest_silence(log, start, end):
    answers = [float(line) for line in open(log) if line.strip()]
    answers = [t for t in answers if start <= t <= end] + [end]
    times = [start] + answers
    return max(b - a for a, b in zip(times, times[1:]))


def shot(name):
    """With SHOT set to a folder, saves the screen there as NAME.png."""
    folder = os.environ.get("SHOT")
    if folder:
        subprocess.run(["/usr/bin/python3", os.path.join(HERE, "x_shot.py"), os.path.join(folder, name + ".png")],
                       check=True, timeout=60)


def open_page(page):
    at = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "atspi_focus.py"), "where", page],
                        capture_output=True, text=True, timeout=60)
    if at.returncode != 0:
        fail(f"no sidebar row {page!r}: {at.stderr.strip()}")
    x, y = at.stdout.split()
    subprocess.run(["xdotool", "mousemove", x, y, "click", "1"], check=True)
    time.sleep(1)


def inside(pastes):
    """The measurement, in the session's environment (APP_PID the program)."""
    import pyatspi
    from atspi_long_texts import own_application, shown_field
    from atspi_focus import walk
    pid = int(os.environ["APP_PID"])
    alive = lambda: os.path.exists(f"/proc/{pid}") and open(f"/proc/{pid}/stat").read().split()[2] != "Z"

    def field(name):
        return shown_field(name) or fail(f"no shown field named {name!r}")

    log = os.path.join(os.environ["XDG_RUNTIME_DIR"], "probe.log")
    open(log, "w").close()
    prober = subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), "--probe", log, str(pid)])
    time.sleep(1)
    ended = False
    for page, name in AREAS:
        open_page(page)
        area = field(name)
        start = time.time()
        print(f"{name}:")
        for i in range(pastes):
            text = SHORT if i % 2 == 0 else LONG
            area.queryEditableText().setTextContents("")
            area.queryComponent().grabFocus()
            owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-loops", "1", "-quiet"],
                                     stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            owner.stdin.write(text.encode())
            owner.stdin.close()
            time.sleep(0.5)  # xclip has read its text and owns the clipboard
            pressed = time.time()
            subprocess.run(["xdotool", "key", "ctrl+v"], check=True)
            deadline = pressed + 8
            while time.time() < deadline and alive() and owner.poll() is None:
                time.sleep(0.05)
            time.sleep(1)  # the paste's own work after the owner answered
            asked = owner.poll() is not None
            if not asked:
                owner.kill()
                owner.wait()
            if not alive():
                print(f"  paste {i + 1:2} ({len(text):>6} characters): the program ended")
                ended = True
                break
            kept = area.queryText().characterCount
            said = area.description or "nothing"
            print(f"  paste {i + 1:2} ({len(text):>6} characters): kept {kept:>6}, said {said!r}, "
                  f"owner {'asked' if asked else 'never asked'}", flush=True)
        end = time.time()
        time.sleep(0.2)
        print(f"  longest silence over these pastes: {longest_silence(log, start, end):.2f} s", flush=True)
        if ended:
            break
        # Two more owners: one that offers a picture and no text, one that stops before it answers (Qt waits for
        # an answer for 5 s).
        for kind in ("offers no text", "never answers", "answers after 2 s"):
            area.queryEditableText().setTextContents("")
            area.queryComponent().grabFocus()
            command = ["xclip", "-selection", "clipboard", "-i", "-loops", "1", "-quiet"]
            if kind == "offers no text":
                command[4:4] = ["-t", "image/png"]
            owner = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            owner.stdin.write(b"\x89PNG\r\n\x1a\n" if kind == "offers no text" else SHORT.encode())
            owner.stdin.close()
            time.sleep(0.5)
            if kind != "offers no text":
                owner.send_signal(19)  # SIGSTOP: it keeps the clipboard and answers nothing
            start = time.time()
            subprocess.run(["xdotool", "key", "ctrl+v"], check=True)
            if kind == "answers after 2 s":
                # Keys typed while the paste waits come after it.
                subprocess.run(["xdotool", "type", "--delay", "50", " TYPED"], check=True)
                time.sleep(2)
                owner.send_signal(18)  # SIGCONT
            time.sleep(12)
            end = time.time()
            owner.kill()
            owner.wait()
            if not alive():
                print(f"  an owner that {kind}: the program ended")
                ended = True
                break
            if kind == "offers no text":
                shot(f"paste-offering-no-text-{page.lower().replace(' ', '-')}")
            face = area.queryText()
            if kind == "answers after 2 s":
                shot(f"paste-from-a-late-owner-then-typed-keys-{page.lower().replace(' ', '-')}")
                print(f"  the field then holds {face.getText(0, face.characterCount)!r}")
            print(f"  an owner that {kind}: kept {area.queryText().characterCount}, said "
                  f"{area.description or 'nothing'!r}, longest silence {longest_silence(log, start, end):.2f} s",
                  flush=True)
        if ended:
            break
    if not ended:
        # A line field's paste is Qt's own, from an owner that never answers.
        open_page("FT8 / FT4")
        line = field("Your callsign")
        line.queryComponent().grabFocus()
        owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-loops", "1", "-quiet"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.stdin.write(b"Q1ABC")
        owner.stdin.close()
        time.sleep(0.5)
        owner.send_signal(19)
        start = time.time()
        subprocess.run(["xdotool", "key", "ctrl+v"], check=True)
        time.sleep(12)
        end = time.time()
        owner.kill()
        owner.wait()
        ended = not alive()
        print(f"Your callsign, pasted from an owner that never answers: "
              f"{'the program ended' if ended else 'kept ' + str(line.queryText().characterCount)}, "
              f"longest silence {longest_silence(log, start, end):.2f} s", flush=True)
    if not ended:
        # A letter under 50,000 marks pasted into a line: cut before it is laid out.
        open_page("CAT Studio")
        line = field("Hexadecimal frame")
        start = time.time()
        for _ in range(5):
            line.queryEditableText().setTextContents("")
            line.queryComponent().grabFocus()
            owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-loops", "1", "-quiet"],
                                     stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            owner.stdin.write(("e" + "\u0301" * 50_000).encode())
            owner.stdin.close()
            time.sleep(0.5)
            subprocess.run(["xdotool", "key", "ctrl+v"], check=True)
            time.sleep(1.5)
            if owner.poll() is None:
                owner.kill()
            owner.wait()
        end = time.time()
        print(f"Hexadecimal frame, 5 pastes of a letter under 50,000 marks: keeps {line.queryText().characterCount} "
              f"code points, says {line.description or 'nothing'!r}, longest silence "
              f"{longest_silence(log, start, end):.2f} s", flush=True)
        for page, name, text in STORED:
            open_page(page)
            line = field(name)
            line.queryEditableText().setTextContents(text)
            time.sleep(0.5)
            face = line.queryText()
            shot(f"{name.lower().replace(' ', '-')}-given-{len(text)}-characters-over-the-bus")
            print(f"{name} given {len(text)} characters: shows {face.characterCount} "
                  f"({face.getText(0, face.characterCount)!r}), says {line.description or 'nothing'!r}")
        # A copy by keys of a text holding isolation marks, read back from the clipboard by another program.
        open_page("DX Cluster")
        area = field(AREAS[0][1])
        marked = "File: \u2068x6100.bin\u2069."
        area.queryEditableText().setTextContents(marked)
        area.queryComponent().grabFocus()
        subprocess.run(["xdotool", "key", "ctrl+a", "ctrl+c"], check=True)
        time.sleep(0.5)
        copied = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=10).stdout
        print(f"copied by keys: {marked!r}, on the clipboard: {copied.decode()!r}")
        time.sleep(3)  # the typed fields are written once typing has paused
    prober.terminate()
    prober.wait()
    return 1 if ended else 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--probe":
        sys.path.insert(0, HERE)
        probe(sys.argv[2], int(sys.argv[3]))
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--inside":
        sys.path.insert(0, HERE)
        return inside(int(sys.argv[2]))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pastes", type=int, default=10)
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "..", "build"))
    args = parser.parse_args()
    sys.path.insert(0, HERE)
    from bus_session import Session, program_of, require
    require("xclip", "xdotool", "Xvfb", pyatspi=True)
    program = program_of(args.build)
    with Session() as session:
        session.start_program(program)
        session.settle()
        env = {**session.env, "APP_PID": str(session.app.pid)}
        done = subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), "--inside", str(args.pastes)], env=env)
        if done.returncode == 0:
            print("the settings file holds:")
            for root, _, files in os.walk(session.dir):
                for name in files:
                    if name == "user-defaults.ini":
                        for line in open(os.path.join(root, name), encoding="utf-8", errors="replace"):
                            if any(key in line.lower() for key in ("ownCall".lower(), "ownGrid".lower(), "ipv4")):
                                print("   ", line.rstrip()[:200])
        return done.returncode


if __name__ == "__main__":
    sys.exit(main())
