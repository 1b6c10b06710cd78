#!/bin/sh
# The grid host's pictures offscreen and under a virtual X display (each pair
# must be identical): the grid, an open edit box, an open list editor, the
# program grid with each of its cell kinds, its editors and its column
# chooser. Then real pointer and key events under the virtual display: a
# selection and a divider drag on the grid; an edit, a copied and pasted
# block, toggled cells, a column hidden with the chooser and one widened on
# the program grid, whose layout a second run reads back from the profile.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
mkdir -p "$out" || exit 1
LSAN_OPTIONS="suppressions=$(dirname "$0")/../platform/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
xvfb() { QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
for mode in shot edit list sx sxedit sxlist chooser; do
  QT_QPA_PLATFORM=offscreen "$host" "$mode" "$out/grid-$mode-offscreen.png" || exit 1
  xvfb "$host" "$mode" "$out/grid-$mode-xvfb.png" || exit 1
  cmp "$out/grid-$mode-offscreen.png" "$out/grid-$mode-xvfb.png" || exit 1
done
xvfb "$host" input "$out/grid-after-input.png"
status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || exit 1
profile="$out/profile"
rm -rf "$profile" && mkdir -p "$profile" || exit 1
xvfb "$host" sxinput "$out/grid-sx-after-input.png" "$profile"
status=$?
[ "$status" = 77 ] && exit 77
[ "$status" = 0 ] || exit 1
QT_QPA_PLATFORM=offscreen "$host" sxcheck "$profile"
