#!/bin/sh
# The docking sample's picture under a virtual X display and offscreen; both
# must be there and the same.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
mkdir -p "$out/xvfb" "$out/offscreen" || exit 1
QT_QPA_PLATFORM=offscreen "$host" --picture "$out/offscreen/docking-sample.png" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" --picture "$out/xvfb/docking-sample.png" || exit 1
test -s "$out/xvfb/docking-sample.png" || { echo "missing docking-sample.png"; exit 1; }
cmp "$out/offscreen/docking-sample.png" "$out/xvfb/docking-sample.png"
