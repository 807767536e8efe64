#!/usr/bin/python3
"""Idle memory (resident set, VmRSS) after the start and after every page shown, for each build folder given,
side by side. A test tool, not part of the suite; each run has its own session (bus_session.py), with a
listener registered as a screen reader is (every state, property, child and text change), as the program
meets one:

  tests/tools/measure-memory.py [--contacts 250,10000] [--idle S] [--stress CPUS] BUILD_DIR [BUILD_DIR...]

Per count of contacts (notes in two short lines) and build, alternated: a start, left alone until settled
(under 5 % of a core for a second) and IDLE seconds (15) more, the resident set; then Help by a click, Home to
the Station page's row and each page by one Down, in sidebar order, each 3 s after its row's focus event, the
resident set; and after IDLE seconds more, at the end. In MB (2^20 bytes).
--stress runs stress-ng on CPUS workers meanwhile.
"""
import argparse
import os
import subprocess
import time

from bus_session import HERE, PAGES, Session, Stress, label_of, load, program_of, table

SETTLE_S = 3


def run(build, contacts, idle):
    with Session() as session:
        subprocess.run(["python3", os.path.join(HERE, "write-noted-logbook.py"), session.logbook, str(contacts)],
                       check=True)
        listener = session.listen()
        session.start_program(program_of(build))
        session.settle()
        time.sleep(idle)
        got = [("after the start, idle", session.rss_mb())]
        # The sidebar's focus, by a click on Help (its row not the current one, so its focus event is sure),
        # then Home to the first row.
        after = len(listener.lines())
        session.click_row("Help")
        listener.wait_line("FOCUS table cell 'Help'", after, 30, "the focus event of the clicked row 'Help'")
        time.sleep(SETTLE_S)
        got.append(("Help (clicked)", session.rss_mb()))
        after = len(listener.lines())
        session.key("Home")
        listener.wait_line(f"FOCUS table cell '{PAGES[0]}'", after, 30, f"the focus event of the row {PAGES[0]!r}")
        time.sleep(SETTLE_S)
        got.append((PAGES[0], session.rss_mb()))
        for page in PAGES[1:]:
            after = len(listener.lines())
            session.key("Down")
            listener.wait_line(f"FOCUS table cell '{page}'", after, 30, f"the focus event of the row {page!r}")
            time.sleep(SETTLE_S)
            got.append((page, session.rss_mb()))
        time.sleep(idle)
        got.append((f"{idle:g} s later, idle", session.rss_mb()))
        return got


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--contacts", default="250,10000")
    parser.add_argument("--idle", type=float, default=15)
    parser.add_argument("--stress", type=int, default=0)
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    for build in args.builds:
        program_of(build)
    labels = [label_of(build) for build in args.builds]
    columns, results, loads = [], [], []
    with Stress(args.stress):
        for contacts in [int(c) for c in args.contacts.split(",")]:
            for build, label in zip(args.builds, labels):
                loads.append(float(load()))
                got = run(build, contacts, args.idle)
                columns.append(f"{label}, {contacts:,} contacts")
                results.append(got)
                print(f"{columns[-1]}: " + "; ".join(f"{what} {mb:.1f}" for what, mb in got), flush=True)
    print(f"\nResident set in MB; load {min(loads):.1f}–{max(loads):.1f}"
          f"{f', stress-ng on {args.stress} CPUs' if args.stress else ''}")
    table(["shown"] + columns,
          [[results[0][i][0]] + [f"{got[i][1]:.1f}" for got in results] for i in range(len(results[0]))])


if __name__ == "__main__":
    main()
