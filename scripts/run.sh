#!/usr/bin/env bash
# Sets up, builds and starts Kestrune. Without a display it starts one (Xvfb).
#
# When no communications server listens at the socket Kestrune would use and
# no serial connection is set in its settings, the simulated Varnet network
# (tools/varnet-sim) is started behind a server on a private socket, Kestrune
# is pointed at it, and it ends when Kestrune ends: the first start shows a
# network to work with. Its devices sign on as Kestrune joins it, and keep
# what they store (flash files, EEPROM, firmware) in the user's state folder,
# $XDG_STATE_HOME/kestrune/network (normally ~/.local/state/kestrune/network),
# from one run to the next; a new network starts with the content a
# commissioned site holds (pages, bitmaps, fonts, names, IR codes, scenes).
# --fresh starts it new again. To use a real network instead, set
# KESTRUNE_SERVER (a server's socket) or KESTRUNE_COM1 (a serial port, with
# the serial connection chosen in File, Options), or pass --no-sim.
#
# While it runs, "scripts/run.sh --sign-on [CODE:BOX]" switches its devices
# (or the one named) off and on, as a technician does at the site: each signs
# on, so Kestrune's "Load device on signon" takes it.
#
# KESTRUNE_NO_SETUP=1 skips the set-up and build step and starts what build/
# holds (the tests use it: they run inside a finished build).
#
#   scripts/run.sh [--no-sim] [--fresh] [kestrune arguments...]
#   scripts/run.sh --sign-on [CODE:BOX]
set -euo pipefail
cd "$(dirname "$0")/.."

# The simulated network's state, kept between runs.
state="${XDG_STATE_HOME:-$HOME/.local/state}/kestrune/network"

if [ "${1:-}" = "--sign-on" ]; then
  device="${2:-}"
  if [ -n "$device" ] && ! [[ "$device" =~ ^[0-9]+:[0-9]+$ ]]; then
    echo "run: --sign-on takes a device as CODE:BOX (such as 207:2), got $device" >&2
    exit 2
  fi
  pid="$(cat "$state/varnet-sim.pid" 2>/dev/null || true)"
  if [ ! -p "$state/control" ] || ! [[ "$pid" =~ ^[0-9]+$ ]] || ! kill -0 "$pid" 2>/dev/null; then
    echo "run: no simulated network runs from $state (scripts/run.sh starts one)" >&2
    exit 1
  fi
  if [ -n "$device" ] && [ ! -d "$state/${device/:/-}" ]; then
    echo "run: the simulated network has no device $device; it has:" \
      "$(cd "$state" && ls -d [0-9]*-[0-9]* 2>/dev/null | tr '-' ':' | tr '\n' ' ')" >&2
    exit 1
  fi
  # The network reads its pipe while it runs; the time limit covers its end meanwhile.
  if ! timeout 5 sh -c 'printf "%s\n" "$1" > "$2"' sh "power-cycle${device:+ $device}" "$state/control"; then
    echo "run: the simulated network did not take the command" >&2
    exit 1
  fi
  if [ -n "$device" ]; then
    echo "run: the simulated device $device was switched off and on: it signs on"
  else
    echo "run: the simulated devices were switched off and on: they sign on"
  fi
  exit 0
fi

simulate=1
fresh=0
while [ $# -gt 0 ]; do
  case "$1" in
    --no-sim) simulate=0 ;;
    --fresh) fresh=1 ;;
    *) break ;;
  esac
  shift
done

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
  mkdir -p "$state"
  sim_args=(--server "$sim_dir/server.sock" --quiet --state "$state")
  if [ -d build/tools/varnet-sim/content ]; then sim_args+=(--seed build/tools/varnet-sim/content); fi
  if [ "$fresh" = 1 ]; then sim_args+=(--fresh); fi
  build/tools/varnet-sim/varnet-sim "${sim_args[@]}" >"$state/varnet-sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 1 50); do
    [ -S "$sim_dir/server.sock" ] && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -S "$sim_dir/server.sock" ]; then
    export KESTRUNE_SERVER="$sim_dir/server.sock"
    echo "run: no network found; Kestrune talks to the simulated network (tools/varnet-sim) at $KESTRUNE_SERVER"
    if [ "$fresh" = 1 ]; then
      echo "run: the simulated network starts afresh; its devices keep their state in $state"
    else
      echo "run: the simulated devices keep their state in $state (--fresh starts them afresh)"
    fi
    devices="$(cd "$state" && ls -d [0-9]*-[0-9]* 2>/dev/null | tr '-' ':' | tr '\n' ' ')"
    echo "run: its devices (CODE:BOX): $devices- add one with Device > New device while"
    echo "run:   scripts/run.sh --sign-on CODE:BOX switches it off and on, and it signs on"
    echo "run: for a real one set KESTRUNE_SERVER or KESTRUNE_COM1, or pass --no-sim"
  else
    echo "run: the simulated network did not start:" >&2
    sed 's/^/run:   /' "$state/varnet-sim.log" >&2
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
