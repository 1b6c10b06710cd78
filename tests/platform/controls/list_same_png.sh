#!/bin/sh
# Draws the list gallery headless and under a virtual X display; the pictures
# must be identical.
gallery="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
mkdir -p "$out/offscreen" "$out/xvfb" || exit 1
QT_QPA_PLATFORM=offscreen "$gallery" "$out/offscreen" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$gallery" "$out/xvfb" || exit 1
for f in lists.png list-report.png list-unfocused.png list-edit.png; do
  test -s "$out/offscreen/$f" || { echo "missing $f"; exit 1; }
  cmp "$out/offscreen/$f" "$out/xvfb/$f" || exit 1
done
