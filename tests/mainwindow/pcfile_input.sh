#!/bin/sh
# A person's export of DMX scenes as text, under a virtual X display with
# real input events: xdotool clicks "Text" in the "Export File" dialog,
# presses Enter there and again in the save-file dialog; the listing must be
# on disk under the name the program proposed.
shots="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
command -v xdotool >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out" || exit 1
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  shots="$1"; out="$2"
  "$shots" --interactive "$out" > "$out/log" 2>&1 &
  pid=$!
  wait_for() {
    i=0
    while ! grep -q "^$1 " "$out/log"; do
      i=$((i + 1)); [ $i -gt 200 ] && { echo "no $1 window"; kill $pid; exit 1; }
      sleep 0.1
    done
  }
  click() { set -- $(grep "^$1 " "$out/log" | tail -1); xdotool mousemove --sync "$2" "$3" click 1; }
  wait_for text
  click text
  sleep 0.3
  xdotool key Return
  wait_for save
  set -- $(grep "^save " "$out/log" | tail -1)
  xdotool mousemove --sync "$2" "$3"
  sleep 0.3
  xdotool key Return
  wait $pid
' sh "$shots" "$out" || { cat "$out/log"; exit 1; }
file="$out/SCENE001SCN_.txt"
test -s "$file" || { echo "no listing written"; cat "$out/log"; ls "$out"; exit 1; }
head -1 "$file" | grep -qx "Filename:: SCENE001SCN_" || { echo "wrong listing"; cat "$file"; exit 1; }
grep -q '^Scene Number:: 2, Name="Stage wash", Area=1, Preset=2, Number of Ch=12$' "$file" || {
  echo "scene 2 missing"; cat "$file"; exit 1; }
