#!/usr/bin/python3
"""Hostile texts brought in by files and panels, as an operator brings them, in a session of its own
(bus_session.py), each file chosen through its panel by keys (its path typed into the name field, Return):

- preset archives (Import presets…), JSON backups (Preview JSON backup…), ADI and ADX files (Preview … import…)
  and CAT reports (Open saved report…) holding a NUL, ESC, TAB, CR, CR LF, U+2028, U+FFFE, half of a surrogate
  pair, a letter under 1,000 marks, a right-to-left override, flags, and files one byte past their limit:
  what the page said of each;
- a name holding a NUL pasted into the Export presets panel (xclip -loops 1), then Return: what the panel said
  and which files were written;
- contacts whose notes hold an unclosed override, U+2028, CR LF, flags, Hebrew and a letter under 30 marks,
  exported as ADX and as a JSON backup, then both read back into a fresh program and exported again: whether
  every note came back unchanged (CR LF as the LF a note keeps).

A test tool, not part of the suite; needs xclip, xdotool and python3-pyatspi:

  tests/tools/hostile-files-over-atspi.py [BUILD_DIR]

With SHOT set to a folder, the panel refusing the NUL is saved there. Exits 1 when a precondition failed or a
note did not come back unchanged.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
NOTES = [("unclosed override", "\u202eabc"), ("U+2028", "a\u2028b"), ("CR LF", "a\r\nb"),
         ("flags", "\U0001F1FA\U0001F1E6"), ("Hebrew", "שלום עולם"), ("30 marks", "e" + "\u0301" * 30)]


def fail(sentence):
    sys.exit(f"{os.path.basename(sys.argv[0])}: {sentence}")


def hostile_files(folder):
    """Writes the files; gives (button, panel title pattern, path) for each, in order."""
    def contact(notes, radio='"G90"'):
        return ('{"callsign":"Q1XY","frequencyHz":14074000,"id":"00000000-0000-4000-8000-000000000001","mode":"SSB",'
                f'"notes":{notes},"radioModel":{radio},"receivedReport":"","sentReport":"",'
                '"startedAt":"2026-12-01T10:00:00Z"}')
    files = []

    def add(button, title, name, data):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8", "surrogatepass"))
        files.append((button, title, path))

    for i, (name, text) in enumerate([("nul", r'"a\u0000b"'), ("tab", r'"a\tb"'), ("lf", r'"a\nb"'),
                                      ("u2028", r'"a\u2028b"'), ("fffe", r'"a\ufffeb"'), ("surrogate", r'"a\udc00b"'),
                                      ("marks", '"e' + r"\u0301" * 1000 + '"'), ("override", r'"\u202eQ1"')]):
        archive = ('{"model":"G90","presets":[{"hertz":%d,"id":"11111111-1111-4111-8111-%012d","name":%s}],'
                   '"schemaVersion":1}' % (7074000 + i * 1000, i, text))
        add("Import presets…", "^Import presets", f"preset-{name}.json", archive)
    archive = '{"model":"G90","presets":[],"schemaVersion":1}'
    add("Import presets…", "^Import presets", "preset-65537-bytes.json", archive + " " * (65537 - len(archive)))
    for name, notes in [("nul", r'"a\u0000b"'), ("esc", r'"a\u001bb"'), ("fffe", r'"a\ufffeb"'),
                        ("surrogate", r'"a\ud800b"'), ("marks", '"e' + r"\u0301" * 1000 + '"'), ("crlf", r'"a\r\nb"')]:
        add("Preview JSON backup…", "JSON logbook backup to preview", f"backup-{name}.json",
            '{"schemaVersion":1,"contacts":[' + contact(notes) + "]}")
    body = '{"schemaVersion":1,"contacts":[' + contact('"ok"') + "]}"
    add("Preview JSON backup…", "JSON logbook backup to preview", "backup-10000001-bytes.json",
        body + " " * (10_000_001 - len(body)))
    head = b"hostile\n<ADIF_VER:5>3.1.6<EOH>\n"
    for name, notes in [("nul", b"a\0b"), ("esc", b"a\x1bb"), ("del", b"a\x7fb"), ("crlf", b"a\r\nb"),
                        ("latin1", b"caf\xe9")]:
        add("Preview ADI import…", "ADI logbook file to preview", f"adi-{name}.adi",
            head + b"<CALL:5>Q1ABC<QSO_DATE:8>20261201<TIME_ON:6>101500<FREQ:6>14.074<MODE:3>SSB<NOTES:%d>%s<EOR>\n"
            % (len(notes), notes))
    for name, notes in [("nul-reference", "a&#0;b"), ("fffe", "a\ufffeb"), ("fffe-reference", "a&#xFFFE;b"),
                        ("surrogate-reference", "a&#xD800;b"), ("marks", "e" + "\u0301" * 1000),
                        ("override", "\u202eabc"), ("u2028", "a\u2028b")]:
        add("Preview Unicode ADX import…", "ADX logbook file to preview", f"adx-{name}.adx",
            '<?xml version="1.0" encoding="UTF-8"?>\n<ADX><HEADER><ADIF_VER>3.1.6</ADIF_VER></HEADER><RECORDS>'
            "<RECORD><QSO_DATE>20261201</QSO_DATE><TIME_ON>101500</TIME_ON><CALL>Q1ABC</CALL><FREQ>14.074</FREQ>"
            f"<MODE>SSB</MODE><NOTES_INTL>{notes}</NOTES_INTL></RECORD></RECORDS></ADX>\n")
    report = ("Started (UTC): 2026-12-01T10:00:00Z\nSent CI-V: FE FE 70 E0 19 00 FD\n"
              "Received CI-V: FE FE E0 70 19 00 70 FD\n")
    for name, data in [("nul", report.encode() + b"a\0b\n"), ("not-utf8", report.encode() + b"\xff\xfe\n"),
                       ("surrogate", report.encode() + b"\xed\xa0\x80\n"), ("marks", report + "e" + "\u0301" * 1000),
                       ("500001-bytes", report + "x" * (500_001 - len(report)))]:
        add("Open saved report…", "^Open saved report", f"report-{name}.txt", data)
    return files


def inside(folder, part):
    import pyatspi
    from atspi_focus import application, walk
    from atspi_long_texts import shown_field

    def run(*command, **kwargs):
        return subprocess.run(command, capture_output=True, text=True, timeout=60, **kwargs)

    def open_page(page):
        at = run("/usr/bin/python3", os.path.join(HERE, "atspi_focus.py"), "where", page)
        if at.returncode != 0:
            fail(f"no sidebar row {page!r}: {at.stderr.strip()}")
        x, y = at.stdout.split()
        run("xdotool", "mousemove", x, y, "click", "1")
        time.sleep(1)

    def window(title):
        found = run("xdotool", "search", "--onlyvisible", "--name", title).stdout.split()
        return found[0] if found else None

    def button(name):
        for acc, _ in walk(application()):
            if (acc.name == name and acc.getRole() == pyatspi.ROLE_PUSH_BUTTON
                    and acc.getState().contains(pyatspi.STATE_SHOWING)):
                return acc
        fail(f"no shown button {name!r}")

    def labels():
        return [acc.name for acc, _ in walk(application())
                if acc.getRole() == pyatspi.ROLE_LABEL and acc.getState().contains(pyatspi.STATE_SHOWING) and acc.name]

    def through_panel(press, title, typed, paste=None):
        """Presses PRESS, then types TYPED (or pastes PASTE's bytes) into its panel's name field and Return;
        gives whether the panel is still open."""
        presser = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "atspi_edit.py"), "press", press])
        for _ in range(200):
            panel = window(title)
            if panel:
                break
            time.sleep(0.1)
        else:
            fail(f"no panel {title!r} after {press}")
        run("xdotool", "windowfocus", "--sync", panel)
        time.sleep(0.7)
        run("xdotool", "key", "ctrl+a", "BackSpace")
        if paste is None:
            run("xdotool", "type", "--delay", "5", typed)
        else:
            owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-loops", "1", "-quiet"],
                                     stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            owner.stdin.write(paste)
            owner.stdin.close()
            time.sleep(0.3)
            run("xdotool", "key", "ctrl+v")
            time.sleep(1)
        run("xdotool", "key", "Return")
        time.sleep(2.5)
        still = window(title) is not None
        if not still:
            presser.wait(timeout=30)
            main = window("^Velmo Varovoz$")
            run("xdotool", "windowfocus", main)
        return still, presser

    pages = {"Import presets…": "Station", "Open saved report…": "CAT Studio"}
    status = 0
    if part == "files":
        shown = None
        for press, title, path in hostile_files(folder):
            page = pages.get(press, "Logbook")
            if page != shown:
                open_page(page)
                shown = page
            before = set(labels())
            through_panel(press, title, path)
            new = [text for text in labels() if text not in before]
            print(f"{os.path.basename(path)}: {' | '.join(new) or '(the same sentence as the file before)'}", flush=True)
    elif part == "nul":
        open_page("Station")
        written = os.path.join(folder, "written")
        os.makedirs(written, exist_ok=True)
        still, presser = through_panel("Export presets…", "^Export presets", None,
                                       paste=os.path.join(written, "na").encode() + b"\0me.json")
        said = [acc.description for acc, _ in walk(application()) if "NUL" in (acc.description or "")]
        print(f"a name holding a NUL: the panel {'stays open' if still else 'closed'}, says {said[:1]}, "
              f"files written {os.listdir(written)}", flush=True)
        if os.environ.get("SHOT"):
            run("/usr/bin/python3", os.path.join(HERE, "x_shot.py"),
                os.path.join(os.environ["SHOT"], "file-panel-name-with-NUL-refused.png"))
        if still:
            run("xdotool", "key", "Escape")
            presser.wait(timeout=30)
    elif part == "notes":
        open_page("Logbook")
        for i, (_, text) in enumerate(NOTES):
            shown_field("Worked callsign").queryEditableText().setTextContents(f"Q{i}RT")
            shown_field("Frequency in MHz").queryEditableText().setTextContents("14.074")
            shown_field("Contact notes (optional)").queryEditableText().setTextContents(text)
            button("Save contact").queryAction().doAction(0)
            time.sleep(1.2)
        through_panel("Export Unicode ADX…", "^Export ADX", os.path.join(folder, "notes.adx"))
        through_panel("Save JSON backup…", "^Save JSON backup", os.path.join(folder, "notes.json"))
    elif part in ("adx", "json"):
        open_page("Logbook")
        press = "Preview Unicode ADX import…" if part == "adx" else "Preview JSON backup…"
        through_panel(press, "ADX logbook file to preview" if part == "adx" else "JSON logbook backup to preview",
                      os.path.join(folder, "notes." + part))
        button("Import reviewed contacts" if part == "adx" else "Import reviewed backup").queryAction().doAction(0)
        time.sleep(3)
        through_panel("Save JSON backup…", "^Save JSON backup", os.path.join(folder, f"after-{part}.json"))
    return status


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--inside":
        sys.path.insert(0, HERE)
        return inside(sys.argv[2], sys.argv[3])
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build")
    sys.path.insert(0, HERE)
    from bus_session import Session, program_of, require
    require("xclip", "xdotool", "Xvfb", pyatspi=True)
    program = program_of(build)
    folder = tempfile.mkdtemp(prefix="vv-hostile.")
    try:
        # Each part in a fresh program: the read-back starts from an empty logbook.
        for part in ("files", "nul", "notes", "adx", "json"):
            with Session() as session:
                session.start_program(program)
                session.settle()
                env = {**session.env, "APP_PID": str(session.app.pid)}
                done = subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), "--inside", folder, part],
                                      env=env)
                if done.returncode != 0:
                    return done.returncode
        wanted = {f"Q{i}RT": text.replace("\r\n", "\n") for i, (_, text) in enumerate(NOTES)}
        status = 0
        for part in ("adx", "json"):
            with open(os.path.join(folder, f"after-{part}.json"), encoding="utf-8") as f:
                got = {c["callsign"]: c["notes"] for c in json.load(f)["contacts"]}
            for i, (name, _) in enumerate(NOTES):
                same = got.get(f"Q{i}RT") == wanted[f"Q{i}RT"]
                status |= 0 if same else 1
                print(f"notes with {name}, read back from the {part.upper()} export: "
                      f"{'unchanged' if same else 'CHANGED to ' + repr(got.get(f'Q{i}RT'))}")
        return status
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
