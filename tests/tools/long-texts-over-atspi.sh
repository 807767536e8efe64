#!/usr/bin/env bash
# Long and hostile texts set into every text field of every page over the accessibility bus, as a voice
# control sets them: prints how soon the program answered the bus again after each (atspi_long_texts.py),
# then screenshots the DX Cluster page after 2 MB were refused by its transcript. A test tool, not part of the
# suite; run it on a fresh session:
#
#   tests/tools/atspi-session.sh start DIR 64 && tests/tools/long-texts-over-atspi.sh DIR
#   tests/tools/atspi-session.sh stop DIR
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$dir/env.sh"
# Only this session's program: a bus other sessions share may list theirs too.
APP_PID=$(cat "$dir/app.pid")
export APP_PID
open_page() {
    local at
    at=$(/usr/bin/python3 "$here/atspi_focus.py" where "$1")
    xdotool mousemove "${at% *}" "${at#* }" click 1
    sleep 1
}
for page in "Station" "DX Cluster" "FT8 / FT4" "Logbook" "Radio Screen" "CAT Connection" "Network Check" \
    "CAT Studio"; do
    open_page "$page"
    /usr/bin/python3 "$here/atspi_long_texts.py" "$page"
done
open_page "DX Cluster"
/usr/bin/python3 -c "
import sys; sys.path.insert(0, '$here')
from atspi_long_texts import fields
for field in fields():
    if field.name == 'DX cluster transcript to parse locally':
        field.queryEditableText().setTextContents('DX de Q2XYZ:    14074.0  Q1ABC       FT8 -12 dB       1200Z')
        field.queryEditableText().setTextContents('x' * 2_000_000)
        print('the transcript keeps', field.queryText().characterCount, 'characters and says:', field.description)
"
/usr/bin/python3 "$here/x_shot.py" "$dir/dx-cluster-2-MB-transcript-refused.png"
