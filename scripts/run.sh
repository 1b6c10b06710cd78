#!/usr/bin/env bash
# Sets up, builds and starts Kestrune. Without a display it starts one (Xvfb).
#
# When no communications server listens at the socket Kestrune would use and
# no serial connection is set in its settings, the simulated Varnet network
# (tools/varnet-sim) is started behind a server on a private socket, Kestrune
# is pointed at it, and it ends when Kestrune ends: the first start shows a
# network to work with. To use a real network instead, set KESTRUNE_SERVER (a
# server's socket) or KESTRUNE_COM1 (a serial port, with the serial
# connection chosen in File, Options), or pass --no-sim.
#
# KESTRUNE_NO_SETUP=1 skips the set-up and build step and starts what build/
# holds (the tests use it: they run inside a finished build).
#
#   scripts/run.sh [--no-sim] [kestrune arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

simulate=1
if [ "${1:-}" = "--no-sim" ]; then
  simulate=0
  shift
fi

if [ "${KESTRUNE_NO_SETUP:-}" != 1 ]; then
  scripts/setup.sh default
fi

# The socket the program connects to, as it chooses it.
server_socket() {
  if [ -n "${KESTRUNE_SERVER:-}" ]; then
    echo "$KESTRUNE_SERVER"
  elif [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    echo "$XDG_RUNTIME_DIR/kestrune/server.sock"
  else
    echo "/tmp/kestrune-$(id -u)/server.sock"
  fi
}

# True when a server accepts connections on the socket.
server_listens() {
  python3 - "$1" <<'EOF'
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
try:
    s.connect(sys.argv[1])
except OSError:
    sys.exit(1)
EOF
}

# True when the settings choose the serial connection (Options/Connection 2).
serial_chosen() {
  local folder="${KESTRUNE_CONFIG_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/Orvelion/Kestrune}"
  local file="$folder/user.reg"
  [ -f "$file" ] || return 1
  awk 'BEGIN { found = 1 }
       /^\[/ { options = ($0 ~ /\\Options\]\r?$/) }
       options && tolower($0) ~ /^"connection"=dword:00000002/ { found = 0 }
       END { exit found }' "$file"
}

sim_pid=""
sim_dir=""
stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  if [ -n "$sim_dir" ]; then rm -rf "$sim_dir"; fi
}
trap stop_sim EXIT

if [ "$simulate" = 1 ] && [ -z "${KESTRUNE_COM1:-}" ] && ! serial_chosen && ! server_listens "$(server_socket)"; then
  sim_dir="$(mktemp -d "${TMPDIR:-/tmp}/kestrune-sim.XXXXXX")"
  build/tools/varnet-sim/varnet-sim --server "$sim_dir/server.sock" --quiet >"$sim_dir/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 1 50); do
    [ -S "$sim_dir/server.sock" ] && break
    sleep 0.1
  done
  if [ -S "$sim_dir/server.sock" ]; then
    export KESTRUNE_SERVER="$sim_dir/server.sock"
    echo "run: no network found; Kestrune talks to the simulated network (tools/varnet-sim) at $KESTRUNE_SERVER"
    echo "run: for a real one set KESTRUNE_SERVER or KESTRUNE_COM1, or pass --no-sim"
  else
    echo "run: the simulated network did not start (see $sim_dir/sim.log)" >&2
  fi
fi

status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display found; starting Kestrune on a virtual display (Xvfb)"
  xvfb-run -a -s "-screen 0 1280x1024x24" build/app/kestrune "$@" || status=$?
else
  build/app/kestrune "$@" || status=$?
fi
exit "$status"
