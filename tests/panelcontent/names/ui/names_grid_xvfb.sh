#!/bin/sh
# The channel-name grid's picture offscreen and under a virtual X display:
# the two must be identical.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
mkdir -p "$out" || exit 1
LSAN_OPTIONS="suppressions=$(dirname "$0")/../../../platform/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
QT_QPA_PLATFORM=offscreen "$host" shot "$out/names-grid-offscreen.png" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" shot "$out/names-grid-xvfb.png" || exit 1
cmp "$out/names-grid-offscreen.png" "$out/names-grid-xvfb.png"
