#!/bin/sh
# The toolkit docking sample's pictures (docked, a floating toolbar, a
# floating docking window) under a virtual X display and offscreen; both
# must be there and the same.
host="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
mkdir -p "$out/xvfb" "$out/offscreen" || exit 1
for scene in docked floating-toolbar floating-window; do
  QT_QPA_PLATFORM=offscreen "$host" --picture "$out/offscreen/dock-$scene.png" "$scene" || exit 1
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" --picture "$out/xvfb/dock-$scene.png" "$scene" || exit 1
  test -s "$out/xvfb/dock-$scene.png" || { echo "missing dock-$scene.png"; exit 1; }
  cmp "$out/offscreen/dock-$scene.png" "$out/xvfb/dock-$scene.png" || exit 1
done
