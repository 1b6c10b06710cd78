#!/bin/sh
# The toolbar frame's pictures (chevron popup open, a rebar with a dialog bar) offscreen and under a virtual X display; both must
# be there and the same.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out/offscreen" "$out/xvfb" || exit 1
QT_QPA_PLATFORM=offscreen "$host" shot "$out/offscreen" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" shot "$out/xvfb" || exit 1
for f in toolbars-chevron-open.png toolbar-button-states.png rebar-dialog-bar.png; do
  test -s "$out/xvfb/$f" || { echo "missing $f"; exit 1; }
  cmp "$out/offscreen/$f" "$out/xvfb/$f" || exit 1
done
