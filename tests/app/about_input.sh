#!/bin/sh
# A person opens Help/About in the running program under a virtual X
# display with real input (a click on the menu bar, the item's mnemonic),
# sees the box and closes it with Enter.
program="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
command -v xdotool >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out/config" || exit 1
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$out/config"
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  program="$1"; out="$2"
  "$program" > "$out/log" 2>&1 &
  pid=$!
  wait_for() {  # a window named $1 appears (or, with "gone", disappears)
    i=0
    while :; do
      if xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; then [ "$2" = gone ] || return 0
      else [ "$2" = gone ] && return 0; fi
      i=$((i + 1)); [ $i -gt 100 ] && { echo "waiting for $1 $2 timed out"; kill $pid; exit 1; }
      sleep 0.1
    done
  }
  wait_for "Untitled - Kestrune"
  # Without a communications server the start-up says so (in more than one
  # box); each is answered with Enter after a click gives it the keyboard.
  n=0
  while [ $n -lt 5 ]; do
    box=$(xdotool search --onlyvisible --name "^Kestrune\$" | head -1)
    [ -n "$box" ] || break
    xdotool mousemove --window "$box" 20 30 click 1
    sleep 0.3
    xdotool key Return
    sleep 0.5
    n=$((n + 1))
  done
  frame=$(xdotool search --onlyvisible --name "^Untitled - Kestrune\$" | head -1)
  # A click on "Help" in the menu bar opens it; "a" chooses "About Kestrune...".
  xdotool mousemove --window "$frame" 90 31 click 1
  sleep 0.5
  xdotool key a
  wait_for "About Kestrune"
  sleep 0.3
  command -v import >/dev/null 2>&1 && import -window root "$out/about-running.png"
  xdotool key Return
  wait_for "About Kestrune" gone
  xdotool search --name "^Untitled - Kestrune\$" >/dev/null || { echo "the program went away"; exit 1; }
  kill $pid
  wait $pid 2>/dev/null
  exit 0
' sh "$program" "$out" || { cat "$out/log"; exit 1; }
