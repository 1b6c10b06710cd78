#!/bin/sh
# Opens an owner-drawn menu with real X input under a virtual display: a
# click on the owner-drawn bar item, the pointer moved onto the "Green"
# swatch, a click on it. The demo checks that the command arrived and takes
# the pop-up's picture.
demo="$1"
out="$2"
command -v xvfb-run >/dev/null 2>&1 || exit 77
command -v xdotool >/dev/null 2>&1 || exit 77
rm -rf "$out"
mkdir -p "$out" || exit 1
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  demo="$1"
  out="$2"
  # Waits up to 10 s for a line of the points file; prints its X and Y.
  point() {
    i=0
    while [ $i -lt 100 ]; do
      line=$(grep "^$1 " "$out/points" 2>/dev/null | head -n 1)
      if [ -n "$line" ]; then
        echo "$line" | cut -d" " -f2,3
        return 0
      fi
      sleep 0.1
      i=$((i + 1))
    done
    echo "no $1 point" >&2
    return 1
  }
  "$demo" "$out" &
  pid=$!
  if bar=$(point bar); then
    xdotool mousemove --sync $bar click 1
    if item=$(point item); then
      # Two steps, so that the loop sees the pointer move over the item.
      xdotool mousemove $(echo $item | awk "{print \$1 - 10, \$2}")
      sleep 0.2
      xdotool mousemove --sync $item
      sleep 0.5
      xdotool click 1
    fi
  fi
  wait $pid
' sh "$demo" "$out" || exit 1
grep -q "^chosen 502$" "$out/result" || { echo "wrong or no command"; exit 1; }
test -s "$out/ownerdrawn-menu.png" || { echo "no picture"; exit 1; }
