#!/bin/sh
# The page host's pictures (the page with the tracker, the page picker, the
# font-management sheet, the character table) offscreen and under a virtual X
# display (the two must be identical), then a widget moved and sized with real
# pointer events under the virtual display.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
mkdir -p "$out" || exit 1
LSAN_OPTIONS="suppressions=$(dirname "$0")/../../platform/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
for mode in shot picker fonts chars; do
  QT_QPA_PLATFORM=offscreen "$host" $mode "$out/$mode-offscreen.png" || exit 1
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" $mode "$out/$mode-xvfb.png" || exit 1
  cmp "$out/$mode-offscreen.png" "$out/$mode-xvfb.png" || exit 1
done
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" input "$out/page-after-input.png"
