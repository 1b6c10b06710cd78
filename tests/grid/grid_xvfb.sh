#!/bin/sh
# The grid host's pictures offscreen (also with an edit box and a list editor open) and under a virtual X display (the two
# must be identical), then a selection and a divider drag with real pointer
# events under the virtual display.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
mkdir -p "$out" || exit 1
LSAN_OPTIONS="suppressions=$(dirname "$0")/../platform/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
QT_QPA_PLATFORM=offscreen "$host" shot "$out/grid-offscreen.png" || exit 1
QT_QPA_PLATFORM=offscreen "$host" edit "$out/grid-edit-offscreen.png" || exit 1
QT_QPA_PLATFORM=offscreen "$host" list "$out/grid-list-offscreen.png" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" shot "$out/grid-xvfb.png" || exit 1
cmp "$out/grid-offscreen.png" "$out/grid-xvfb.png" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" input "$out/grid-after-input.png"
