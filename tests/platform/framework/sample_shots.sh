#!/bin/sh
# Takes the sample program's pictures under a virtual X display and offscreen;
# both sets must be complete.
shots="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
mkdir -p "$out/xvfb" "$out/offscreen" || exit 1
QT_QPA_PLATFORM=offscreen "$shots" "$out/offscreen" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$shots" "$out/xvfb" || exit 1
for name in sample-window sample-dialog sample-sheet-general sample-sheet-display sample-message sample-file-dialog sample-print-dialog sample-print-preview \
            sample-print-preview-zoomed sample-bars; do
  test -s "$out/xvfb/$name.png" || { echo "missing $name.png"; exit 1; }
  cmp "$out/offscreen/$name.png" "$out/xvfb/$name.png" || exit 1
done
