#!/usr/bin/env bash
# settings-writes-over-atspi.sh checked another way: the program runs under strace with fsync and fdatasync
# delayed on entry by SLOW_MS (1200 unless given; renames not slowed), three presses, `atspi_focus.py answers`
# timing the bus meanwhile, and SIGTERM sent to the program itself (strace's child). A test tool, not part of
# the suite:
#
#   tests/tools/settings-writes-strace-faults-over-atspi.sh DIR [SLOW_MS]   (its own session in DIR)
#
# DISPLAY_NUMBER picks the display (a free one unless set); SHOT=FILE as for settings-writes-over-atspi.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
SLOW_BY=strace-syncs VERIFY=1 \
    exec "$here/settings-writes-over-atspi.sh" "${1:?a folder for the session}" "${2:-1200}"
