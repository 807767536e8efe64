#!/usr/bin/python3
"""Pastes by keys into the running program's line fields, and into the DX transcript with keys typed while the
paste waits, with a client listening on the accessibility bus as a screen reader does; then what each field
shows and says, and what the settings file holds. A test tool, not part of the suite; needs xclip, xdotool and
python3-pyatspi, and runs in a session of its own (bus_session.py):

  tests/tools/line-pastes-over-atspi.py [BUILD_DIR]

- "AB", a letter under 31 combining marks, then "CDEF" into "Your callsign" (FT8 / FT4);
- "A" TAB "B" ESC "C", then "AB" CR LF "CD" into "Radio IPv4 address" (Radio Screen);
- into "Cluster host" (DX Cluster): an owner offering only a picture; an owner stopped before it answers, with
  "abc" typed 0.5 s after Ctrl+V;
- into the DX transcript: the stopped owner with "abc" typed 0.5 s after Ctrl+V; 296 KB from an owner that
  answers after 1 s, with "XYZ" typed meanwhile.
For each: what the field holds (its length and start), what it says at once and 3 s later, and, where keys were
typed meanwhile, once "d" is typed after. With SHOT set to a
folder, screenshots of the callsign's paste and of the stopped owner in "Cluster host" are saved there. Exits 1 when the program ended or a
precondition failed.
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MARKED = "AB" + "e" + "\u0301" * 31 + "CDEF"


def fail(sentence):
    sys.exit(f"{os.path.basename(sys.argv[0])}: {sentence}")


def open_page(page):
    at = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "atspi_focus.py"), "where", page],
                        capture_output=True, text=True, timeout=60)
    if at.returncode != 0:
        fail(f"no sidebar row {page!r}: {at.stderr.strip()}")
    x, y = at.stdout.split()
    subprocess.run(["xdotool", "mousemove", x, y, "click", "1"], check=True)
    time.sleep(1)


def owner(text, kind="text"):
    """A clipboard owner answering one request: KIND "picture" offers only a PNG, "stopped" never answers until
    it is continued (SIGCONT)."""
    command = ["xclip", "-selection", "clipboard", "-i", "-loops", "1", "-quiet"]
    if kind == "picture":
        command[4:4] = ["-t", "image/png"]
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    process.stdin.write(b"\x89PNG\r\n\x1a\n" if kind == "picture" else text.encode())
    process.stdin.close()
    time.sleep(0.5)  # xclip has read its text and owns the clipboard
    if kind == "stopped":
        process.send_signal(19)  # SIGSTOP
    return process


def inside():
    import pyatspi
    from atspi_long_texts import own_application, shown_field
    from atspi_focus import walk
    pid = int(os.environ["APP_PID"])
    alive = lambda: os.path.exists(f"/proc/{pid}") and open(f"/proc/{pid}/stat").read().split()[2] != "Z"

    def field(name):
        return shown_field(name) or fail(f"no shown field named {name!r}")

    def report(what, acc, said, later, then=None):
        face = acc.queryText()
        text = face.getText(0, min(face.characterCount, 40))
        print(f"{what}: holds {face.characterCount} characters {text!r}, said {said or 'nothing'!r}, "
              f"3 s later {later or 'nothing'!r}"
              + (f", once 'd' was typed after it {then or 'nothing'!r}" if then is not None else ""), flush=True)

    def paste(page, name, text, kind="text", typed=None, wait=1.5, continue_after=None, shot=None):
        open_page(page)
        acc = field(name)
        acc.queryEditableText().setTextContents("")
        acc.queryComponent().grabFocus()
        time.sleep(0.3)
        clip = owner(text, kind)
        subprocess.run(["xdotool", "key", "ctrl+v"], check=True)
        if typed:
            time.sleep(0.5)
            subprocess.run(["xdotool", "type", "--delay", "50", typed], check=True)
        if continue_after is not None:
            time.sleep(continue_after)
            clip.send_signal(18)  # SIGCONT
        time.sleep(wait)
        said = acc.description
        if shot and os.environ.get("SHOT"):
            subprocess.run(["/usr/bin/python3", os.path.join(HERE, "x_shot.py"),
                            os.path.join(os.environ["SHOT"], shot + ".png")], check=True, timeout=60)
        time.sleep(3)
        clip.kill()
        clip.wait()
        if not alive():
            fail("the program ended")
        later = acc.description
        if not typed:
            return acc, said, later
        # A key typed once the outcome was told takes it back.
        subprocess.run(["xdotool", "type", "d"], check=True)
        time.sleep(1)
        return acc, said, later, acc.description

    what = f"Your callsign, 'AB' + a letter under 31 marks + 'CDEF'"
    report(what, *paste("FT8 / FT4", "Your callsign", MARKED, shot="ft8-own-callsign-keeps-the-text-after-a-cut-letter"))
    report("Radio IPv4 address, 'A' TAB 'B' ESC 'C'", *paste("Radio Screen", "Radio IPv4 address", "A\tB\x1bC"))
    report("Radio IPv4 address, 'AB' CR LF 'CD'", *paste("Radio Screen", "Radio IPv4 address", "AB\r\nCD"))
    report("Cluster host, an owner offering a picture", *paste("DX Cluster", "Cluster host", "", "picture"))
    report("Cluster host, an owner that never answers, 'abc' typed 0.5 s after Ctrl+V",
           *paste("DX Cluster", "Cluster host", "Q1ABC", "stopped", typed="abc", wait=6,
                  shot="dx-cluster-host-paste-with-no-answer-then-typed-keys"))
    transcript = "DX cluster transcript to parse locally"
    report("DX transcript, an owner that never answers, 'abc' typed 0.5 s after Ctrl+V",
           *paste("DX Cluster", transcript, "Q1ABC", "stopped", typed="abc", wait=6))
    line = "DX de Q2XYZ:    14074.0  Q1ABC       FT8 -12 dB       1200Z\n"
    big = (line * (296_000 // len(line) + 1))[:296_000]
    report("DX transcript, 296 KB from an owner answering after 1 s, 'XYZ' typed meanwhile",
           *paste("DX Cluster", transcript, big, "stopped", typed="XYZ", continue_after=0.5, wait=2))
    time.sleep(2)  # the typed fields are written once typing has paused
    return 0


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--inside":
        sys.path.insert(0, HERE)
        return inside()
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build")
    sys.path.insert(0, HERE)
    from bus_session import Session, program_of, require
    require("xclip", "xdotool", "Xvfb")
    program = program_of(build)
    with Session() as session:
        # A client listening as a screen reader does: the bridge then sends each key to the registry and gives
        # the window a copy back, without its time.
        session.listen()
        session.start_program(program)
        session.settle()
        env = {**session.env, "APP_PID": str(session.app.pid)}
        done = subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), "--inside"], env=env)
        if done.returncode == 0:
            print("the settings file holds:")
            for root, _, files in os.walk(session.dir):
                for name in files:
                    if name == "user-defaults.ini":
                        for line in open(os.path.join(root, name), encoding="utf-8", errors="replace"):
                            if any(key in line.lower() for key in ("owncall", "ipv4")):
                                print("   ", ascii(line.rstrip()[:200]))
        return done.returncode


if __name__ == "__main__":
    sys.exit(main())
