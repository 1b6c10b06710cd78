#!/bin/sh
# A main-view host driven by real pointer and key events under a virtual X display
# (the views' commands and modes; a small page built, saved and read back).
host="$1"
command -v xvfb-run >/dev/null 2>&1 || exit 77
LSAN_OPTIONS="suppressions=$(dirname "$0")/../../scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$host" input
