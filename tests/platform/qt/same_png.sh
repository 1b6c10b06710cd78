#!/bin/sh
# Draws the demonstration window headless and under a virtual X display; the
# two pictures must be identical.
demo="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
# Under the leak checker, system libraries of the X11 plugin keep some memory.
LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
QT_QPA_PLATFORM=offscreen "$demo" "$out/demo-offscreen.png" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$demo" "$out/demo-xvfb.png" || exit 1
cmp "$out/demo-offscreen.png" "$out/demo-xvfb.png"
