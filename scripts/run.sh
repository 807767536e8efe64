#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh velmo-varovoz
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # A machine without a screen (a server, CI): the window runs on a virtual X server nobody sees, to check
  # that the program starts or to drive it with xdotool and take screenshots.
  echo "No display found: starting under a virtual X server (xvfb-run -a build/velmo-varovoz)."
  echo "Nothing is shown; stop it with Ctrl+C."
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    # Qt wants a private runtime folder and warns without one; a root shell over ssh often has none.
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/velmo-runtime.XXXXXX")
    export XDG_RUNTIME_DIR
  fi
  exec xvfb-run -a -s "-screen 0 1600x1000x24" build/velmo-varovoz "$@"
fi
exec build/velmo-varovoz "$@"
