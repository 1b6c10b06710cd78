#!/bin/sh
# Pictures of the panel content editors offscreen and under a virtual X
# display; both sets must be complete and the same.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out/offscreen" "$out/xvfb" || exit 1
LSAN_OPTIONS="suppressions=$(dirname "$0")/../../../platform/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
QT_QPA_PLATFORM=offscreen "$host" shots "$out/offscreen" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" shots "$out/xvfb" || exit 1
for name in dimmer-grid ir-components-grid ir-models-grid ir-operations-grid scenes-levels scenes-edit \
            scenes-channels wizard-step1 wizard-step2 scene-range scene-copy scene-capture dimmer-new-file; do
  test -s "$out/xvfb/$name.png" || { echo "missing $name.png"; exit 1; }
  cmp "$out/offscreen/$name.png" "$out/xvfb/$name.png" || exit 1
done
