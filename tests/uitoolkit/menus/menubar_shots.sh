#!/bin/sh
# Pictures of a frame with the menu bar and its "File" popup open, offscreen and under a
# virtual X display; both sets must be complete and the same.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out/offscreen" "$out/xvfb" || exit 1
QT_QPA_PLATFORM=offscreen "$host" --picture "$out/offscreen" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" --picture "$out/xvfb" || exit 1
for name in menubar-flat menubar-classic; do
  test -s "$out/xvfb/$name.png" || { echo "missing $name.png"; exit 1; }
  cmp "$out/offscreen/$name.png" "$out/xvfb/$name.png" || exit 1
done
