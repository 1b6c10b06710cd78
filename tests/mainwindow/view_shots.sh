#!/bin/sh
# Pictures of a main-view host (every display type; a page being edited),
# offscreen and under a virtual X display; both sets must be complete, the
# same, and as many as expected.
#   view_shots.sh HOST OUTPUT_FOLDER COUNT
host="$1"
out="$2"
expected="$3"
command -v xvfb-run >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out/offscreen" "$out/xvfb" || exit 1
LSAN_OPTIONS="suppressions=$(dirname "$0")/../../scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
QT_QPA_PLATFORM=offscreen "$host" shots "$out/offscreen" >/dev/null || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" shots "$out/xvfb" >/dev/null || exit 1
count=0
for picture in "$out/offscreen"/*.png; do
  name=$(basename "$picture")
  test -s "$out/xvfb/$name" || { echo "missing $name under X"; exit 1; }
  cmp "$picture" "$out/xvfb/$name" || exit 1
  count=$((count + 1))
done
test "$count" -eq "$expected" || { echo "expected $expected pictures, found $count"; exit 1; }
