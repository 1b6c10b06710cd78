#!/bin/sh
# Pictures of the firmware, bridge filter, temporary filter and translation
# windows offscreen and under a virtual X display; both sets must be complete
# and the same.
shots="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out/offscreen" "$out/xvfb" "$out/data" || exit 1
QT_QPA_PLATFORM=offscreen "$shots" "$out/offscreen" "$out/data" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$shots" "$out/xvfb" "$out/data" || exit 1
for name in fw-single fw-range fw-report filter-protocol filter-logical filter-physical filter-area \
            filter-device-to filter-device-from temp-filter temp-filter-listed translate; do
  test -s "$out/xvfb/$name.png" || { echo "missing $name.png"; exit 1; }
  cmp "$out/offscreen/$name.png" "$out/xvfb/$name.png" || exit 1
done
