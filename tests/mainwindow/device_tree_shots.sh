#!/bin/sh
# The device tree's pictures offscreen and under a virtual X display (the two must be
# identical), then the tree driven by real mouse and key events under the display.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out/offscreen" "$out/xvfb" || exit 1
QT_QPA_PLATFORM=offscreen "$host" shot "$out/offscreen" >/dev/null || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" shot "$out/xvfb" >/dev/null || exit 1
for name in device-tree-empty device-tree-items device-tree-rename; do
  test -s "$out/offscreen/$name.png" || { echo "missing offscreen $name.png"; exit 1; }
  test -s "$out/xvfb/$name.png" || { echo "missing xvfb $name.png"; exit 1; }
  cmp "$out/offscreen/$name.png" "$out/xvfb/$name.png" || exit 1
done
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" input "$out/after-input.png"
