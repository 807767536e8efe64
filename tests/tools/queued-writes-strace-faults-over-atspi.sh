#!/usr/bin/env bash
# queued-writes-over-atspi.sh checked another way: strace delays fsync and fdatasync on entry by SLOW_MS (1200
# unless given; renames not slowed), only the two removals and Save contact are pressed (Save contact over the
# bus, as a screen reader's press), `atspi_focus.py answers` times the bus meanwhile. A test tool, not part of
# the suite:
#
#   tests/tools/queued-writes-strace-faults-over-atspi.sh DIR [SLOW_MS]   (its own session in DIR)
#
# DISPLAY_NUMBER picks the display (a free one unless set).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
SLOW_BY=strace-syncs VERIFY=1 \
    exec "$here/queued-writes-over-atspi.sh" "${1:?a folder for the session}" "${2:-1200}"
