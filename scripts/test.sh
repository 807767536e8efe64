#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Cheap checks first: one format for every C++ file, and every include of src/ one the floor table of
# docs/architecture.md allows (folders and the ordered sub-folders of logbook/ and live/).
bash scripts/check-format.sh
bash scripts/check-includes.sh
bash scripts/build.sh
# The audio tests capture from a private PulseAudio server. It must be up before any test process first
# touches the audio device list, and every test process finds it through XDG_RUNTIME_DIR.
root=$(pwd)
pulse_dir=$(mktemp -d "${TMPDIR:-/tmp}/velmo-pulse.XXXXXX")
trap 'bash "$root/scripts/pulse-peer.sh" stop "$pulse_dir"; rm -rf "$pulse_dir"' EXIT
bash "$root/scripts/pulse-peer.sh" start "$pulse_dir" >/dev/null
export XDG_RUNTIME_DIR="$pulse_dir"
# The radio-side script runs under the system's python3, as on the radio; a version manager's shim in front
# of it costs seconds per start on a loaded machine.
export PATH="/usr/bin:$PATH"
cd "${VELMO_BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 900
