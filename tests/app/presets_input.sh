#!/bin/sh
# The "Presets" dialog with a person's keys under a virtual X display: the
# area is typed over, Tab goes to the fade time, which is typed over too, and
# Enter takes both. A second run ends with Escape and changes nothing.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
command -v xdotool >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out" || exit 1
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  host="$1"; out="$2"
  run() {
    log="$out/$1.log"; shift
    "$host" "$out" > "$log" 2>&1 &
    pid=$!
    i=0
    while ! grep -q "^ready" "$log"; do
      i=$((i + 1)); [ $i -gt 200 ] && { echo "no dialog"; kill $pid; exit 1; }
      sleep 0.1
    done
    sleep 0.3
    for step in "$@"; do
      case "$step" in
        key:*) xdotool key --delay 60 "${step#key:}" ;;
        type:*) xdotool type --delay 60 "${step#type:}" ;;
      esac
      sleep 0.2
    done
    wait $pid
  }
  run typed type:12 key:Tab type:500 key:Return
  run escaped type:99 key:Escape
' sh "$host" "$out" || { cat "$out"/*.log; exit 1; }
grep -qx "result 1 area 12 fade 500 delivery 2" "$out/typed.log" || { echo "typed:"; cat "$out/typed.log"; exit 1; }
grep -qx "result 2 area 1 fade 2000 delivery 2" "$out/escaped.log" || { echo "escaped:"; cat "$out/escaped.log"; exit 1; }
test -s "$out/presets-xvfb.png" || { echo "no picture"; exit 1; }
