#!/bin/sh
# The toolbar frame's picture (chevron popup open) offscreen and under a virtual X display; both must
# be there and the same.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out/offscreen" "$out/xvfb" || exit 1
QT_QPA_PLATFORM=offscreen "$host" shot "$out/offscreen" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" shot "$out/xvfb" || exit 1
test -s "$out/xvfb/toolbars-chevron-open.png" || { echo "missing toolbars-chevron-open.png"; exit 1; }
cmp "$out/offscreen/toolbars-chevron-open.png" "$out/xvfb/toolbars-chevron-open.png" || exit 1
