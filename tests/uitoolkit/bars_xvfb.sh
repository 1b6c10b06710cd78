#!/bin/sh
# The status bar, tab and tree pictures offscreen and under a virtual X display
# (the two must be identical), then the tree and the tabs driven by real mouse
# and key events under the virtual display.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out/offscreen" "$out/xvfb" || exit 1
QT_QPA_PLATFORM=offscreen "$host" shot "$out/offscreen" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" shot "$out/xvfb" || exit 1
for f in statusbar.png tabbar.png kttree.png; do
  test -s "$out/offscreen/$f" || { echo "missing $f"; exit 1; }
  cmp "$out/offscreen/$f" "$out/xvfb/$f" || exit 1
done
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" input "$out/after-input.png"
