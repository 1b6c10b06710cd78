#!/bin/sh
# The sheet's pictures offscreen and under a virtual X display (both sets
# complete and identical), then the real-input run under the display.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out/offscreen" "$out/xvfb" || exit 1
LSAN_OPTIONS="suppressions=$(dirname "$0")/../../../platform/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
QT_QPA_PLATFORM=offscreen "$host" shots "$out/offscreen" >/dev/null || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" shots "$out/xvfb" >/dev/null || exit 1
count=$(ls "$out/offscreen" | wc -l)
test "$count" -ge 50 || { echo "only $count pictures"; exit 1; }
for f in "$out/offscreen"/*.png; do
  name=$(basename "$f")
  cmp "$f" "$out/xvfb/$name" || exit 1
done
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" input
