#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh velmo-varovoz
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under a virtual X server (xvfb-run -a build/velmo-varovoz)."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" build/velmo-varovoz "$@"
fi
exec build/velmo-varovoz "$@"
