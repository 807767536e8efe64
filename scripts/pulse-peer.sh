#!/usr/bin/env bash
# A private PulseAudio server for tests and manual trials, in its own runtime folder.
#   scripts/pulse-peer.sh start <dir>   starts it (dir is created, mode 700) and prints its PID
#   scripts/pulse-peer.sh stop <dir>    stops the server started in <dir>, by its PID
# Clients find it through XDG_RUNTIME_DIR=<dir>. It offers a virtual microphone "VirtualMic" fed by the
# sink "inject" (paplay -d inject ...) and an unclocked pipe source "FifoIn" fed through <dir>/fifoin.
set -euo pipefail
command=${1:-}
dir=${2:-}
if [ -z "$command" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop <runtime dir>" >&2
  exit 2
fi
case "$command" in
start)
  mkdir -p "$dir"
  chmod 700 "$dir"
  cat >"$dir/test.pa" <<EOT
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=inject rate=48000 channels=1 sink_properties=device.description=Inject
load-module module-remap-source source_name=virtmic master=inject.monitor source_properties=device.description=VirtualMic
load-module module-pipe-source source_name=fifoin file=$dir/fifoin format=s16le rate=12000 channels=1 source_properties=device.description=FifoIn
set-default-sink inject
set-default-source virtmic
EOT
  # No daemonising: the PID recorded is the server's own, and it dies with nothing else.
  XDG_RUNTIME_DIR="$dir" HOME="$dir" pulseaudio -n -F "$dir/test.pa" --exit-idle-time=-1 --daemonize=no \
    --use-pid-file=no --log-target=file:"$dir/pa.log" >/dev/null 2>&1 &
  echo $! >"$dir/pulse.pid"
  for _ in $(seq 1 100); do
    if XDG_RUNTIME_DIR="$dir" pactl info >/dev/null 2>&1; then
      cat "$dir/pulse.pid"
      exit 0
    fi
    sleep 0.1
  done
  echo "PulseAudio did not start; see $dir/pa.log" >&2
  exit 1
  ;;
stop)
  if [ -f "$dir/pulse.pid" ]; then
    pid=$(cat "$dir/pulse.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$dir/pulse.pid"
  fi
  ;;
*)
  echo "usage: $0 start|stop <runtime dir>" >&2
  exit 2
  ;;
esac
