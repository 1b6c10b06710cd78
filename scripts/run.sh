#!/usr/bin/env bash
# Sets up, builds and starts Kestrune. Without a display it starts one (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display found; starting Kestrune on a virtual display (Xvfb)"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/app/kestrune "$@"
fi
exec build/app/kestrune "$@"
