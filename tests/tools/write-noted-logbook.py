#!/usr/bin/env python3
"""Writes a logbook of COUNT contacts as operators keep them: both reports on every contact, and a note on
four of every five (the fifth an empty one, as the store writes a contact without notes, so rows without notes
are met too). Newest first, one a minute back from 2024-05-02 12:00 UTC, called Q<i mod 10>N<i in five
digits>. Schema 1 carries no checksum: a plain writer will do. A test tool, not part of the suite:

  tests/tools/write-noted-logbook.py FILE COUNT [NOTES]

The program reads a logbook of at most 10,000,000 bytes (LocalLogbookStore::maximumBytes): a larger file is
told on stderr, since the program will refuse it (10,000 contacts with notes of 1,000 characters are over).
NOTES is the shape of each note: "two" (two short lines, unless given), "line:N" (one line of N characters of
everyday text, as an operator writes a note) or "lines:N" (the same N characters broken every 16).
"""
import json
import os
import sys
import uuid
from datetime import datetime, timedelta, timezone

MAXIMUM_BYTES = 10_000_000
WORDS = ("Worked him on the club's end-fed from the hill, signals steady at first then fading into the noise "
         "as the band closed; he runs 100 W into a vertical and promised a card via the bureau. Nice chat "
         "about the weather, his new antenna tuner and the contest next weekend. ")


def note(i, shape):
    if i % 5 == 4:
        return ""
    if shape == "two":
        return f"Contact {i}, worked on the club's end-fed.\nSecond line: QSL via bureau."
    kind, _, size = shape.partition(":")
    if kind not in ("line", "lines") or not size.isdigit() or not 0 < int(size) <= 100_000:
        sys.exit(f"no such notes shape: {shape!r}\n{__doc__}")
    text = (f"Contact {i}. " + WORDS * (int(size) // len(WORDS) + 1))[:int(size)]
    if kind == "lines":
        text = "\n".join(text[at:at + 16] for at in range(0, len(text), 16))
    return text


if len(sys.argv) not in (3, 4):
    sys.exit(__doc__)
path, count = sys.argv[1], int(sys.argv[2])
shape = sys.argv[3] if len(sys.argv) == 4 else "two"
newest = datetime(2024, 5, 2, 12, 0, tzinfo=timezone.utc)
contacts = []
for i in range(count):
    contact = {
        "callsign": f"Q{i % 10}N{i:05d}", "frequencyHz": 7_074_000 + 1000 * (i % 7), "id": str(uuid.uuid4()).upper(),
        "mode": "FT8" if i % 3 else "CW", "radioModel": "G90", "receivedReport": f"-{i % 17}",
        "sentReport": f"-{i % 20}", "startedAt": (newest - timedelta(minutes=i)).strftime("%Y-%m-%dT%H:%M:%SZ")}
    contact["notes"] = note(i, shape)
    contacts.append(contact)
with open(path, "w", encoding="utf-8") as out:
    json.dump({"schemaVersion": 1, "contacts": contacts}, out, indent=2, ensure_ascii=False)
size = os.path.getsize(path)
if size > MAXIMUM_BYTES:
    print(f"{path} is {size:,} bytes, over the {MAXIMUM_BYTES:,} the program reads: it will be refused",
          file=sys.stderr)
