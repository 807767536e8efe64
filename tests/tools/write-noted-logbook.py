#!/usr/bin/env python3
"""Writes a logbook of COUNT contacts as operators keep them: both reports on every contact, and a two-line
note on four of every five (the fifth an empty one, as the store writes a contact without notes, so rows
without notes are met too). Newest first, one a
minute back from 2024-05-02 12:00 UTC, called Q<i mod 10>N<i in five digits>. Schema 1 carries no checksum:
a plain writer will do. A test tool, not part of the suite:

  tests/tools/write-noted-logbook.py FILE COUNT
"""
import json
import sys
import uuid
from datetime import datetime, timedelta, timezone

if len(sys.argv) != 3:
    sys.exit(__doc__)
path, count = sys.argv[1], int(sys.argv[2])
newest = datetime(2024, 5, 2, 12, 0, tzinfo=timezone.utc)
contacts = []
for i in range(count):
    contact = {
        "callsign": f"Q{i % 10}N{i:05d}", "frequencyHz": 7_074_000 + 1000 * (i % 7), "id": str(uuid.uuid4()).upper(),
        "mode": "FT8" if i % 3 else "CW", "radioModel": "G90", "receivedReport": f"-{i % 17}",
        "sentReport": f"-{i % 20}", "startedAt": (newest - timedelta(minutes=i)).strftime("%Y-%m-%dT%H:%M:%SZ")}
    contact["notes"] = f"Contact {i}, worked on the club's end-fed.\nSecond line: QSL via bureau." if i % 5 != 4 else ""
    contacts.append(contact)
with open(path, "w", encoding="utf-8") as out:
    json.dump({"schemaVersion": 1, "contacts": contacts}, out, indent=2, ensure_ascii=False)
