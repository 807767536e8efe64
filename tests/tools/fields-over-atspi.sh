#!/usr/bin/env bash
# Text fields set as a voice control sets them, over the accessibility bus (EditableText.setTextContents),
# then their action pressed the same way: the Station page's preset name and MHz and Save preset, then the
# DX Cluster page's host, port and callsign and Connect, against a node this script runs on 127.0.0.1 that
# asks for a callsign and prints the one it is sent. Prints what each page said and kept, and screenshots
# the Station page after the save. A test tool, not part of the suite; run it on a fresh session:
#
#   tests/tools/atspi-session.sh start DIR 63 && tests/tools/fields-over-atspi.sh DIR
#   tests/tools/atspi-session.sh stop DIR
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
# shellcheck source=/dev/null
. "$dir/env.sh"
edit() { /usr/bin/python3 "$here/atspi_edit.py" "$@"; }
open_page() {
    local at
    at=$(/usr/bin/python3 "$here/atspi_focus.py" where "$1")
    xdotool mousemove "${at% *}" "${at#* }" click 1
    sleep 1
}

rm -f "$dir/node.port" "$dir/node.got"
open_page "Station"
# The MHz set twice, the second text replacing the first: the preset is saved from what the fields show.
edit set "Preset name" "SetText40"
edit set "Frequency in MHz" "7.3"
edit set "Frequency in MHz" "14.2"
edit press "Save preset"
sleep 1.5
echo "Station fields after Save preset: name '$(edit text "Preset name")', MHz '$(edit text "Frequency in MHz")'"
echo "the page says:"
{ edit said "Saved"; edit said "preset "; } | sed 's/^/    /'
python3 "$here/x_shot.py" "$dir/preset-saved-over-atspi.png"

# A node that asks for a callsign, notes the line it gets and ends.
/usr/bin/python3 - "$dir/node.port" "$dir/node.got" <<'PY' &
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
server.settimeout(30)
open(sys.argv[1], "w").write(str(server.getsockname()[1]))
peer, _ = server.accept()
peer.settimeout(10)
peer.sendall(b"Welcome to the test node\r\nlogin: ")
got = b""
while not got.endswith(b"\n"):
    chunk = peer.recv(100)
    if not chunk:
        break
    got += chunk
open(sys.argv[2], "wb").write(got)
peer.sendall(b"Hello Q4TST, this is the test node\r\n")
peer.recv(100)  # until the program disconnects, or the wait ends
peer.close()
PY
node=$!
wait_for 30 "the test node's port" test -s "$dir/node.port"
open_page "DX Cluster"
edit set "Cluster host" "127.0.0.1"
edit set "TCP port" "$(cat "$dir/node.port")"
edit set "Your callsign" "Q4TST"
edit press "Connect"
wait_for 30 "the program's login reaching the test node" test -s "$dir/node.got"
echo "the node was sent: $(od -c "$dir/node.got" | head -2 | tr -s ' ')"
sleep 1
echo "the page says:"
edit said "onnect" | sed 's/^/    /'
python3 "$here/x_shot.py" "$dir/dx-connected-over-atspi.png"
edit press "Disconnect"
wait "$node" || true
echo "screenshots: $dir/preset-saved-over-atspi.png $dir/dx-connected-over-atspi.png"
