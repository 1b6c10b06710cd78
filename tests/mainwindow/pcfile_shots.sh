#!/bin/sh
# Pictures of the PC-file dialogs offscreen and under a virtual X display;
# both sets must be complete and the same.
shots="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out/offscreen" "$out/xvfb" || exit 1
QT_QPA_PLATFORM=offscreen "$shots" "$out/offscreen" >/dev/null || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$shots" "$out/xvfb" >/dev/null || exit 1
for name in pcfile-open-panel pcfile-bitmap-unsuitable pcfile-damaged-page pcfile-open-firmware pcfile-convert-question \
            pcfile-save-bitmap pcfile-export-format; do
  test -s "$out/xvfb/$name.png" || { echo "missing $name.png"; exit 1; }
  cmp "$out/offscreen/$name.png" "$out/xvfb/$name.png" || exit 1
done
