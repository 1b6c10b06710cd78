#!/usr/bin/env bash
# Builds and runs every benchmark and prints one table of ratios: what was
# measured, what it is compared with in the same run, and the ratio.
#   scripts/bench.sh           the full runs (several minutes)
#   scripts/bench.sh quick     each benchmark once, briefly (as CI does)
# The raw output of every benchmark is kept in build/bench-output.txt.
# BENCH_BUILD=0 skips the build (the benchmarks as they were last built).
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
mode="${1:-full}"
build=build
if [ "${BENCH_BUILD:-1}" != 0 ]; then
  if [ ! -f "$build/build.ninja" ]; then
    cmake --preset default >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)" >/dev/null
fi

# The programs started register the project type in the build's folder, not in the user's home.
export XDG_DATA_HOME="$PWD/$build/bench-data"
out="${BENCH_OUTPUT:-$build/bench-output.txt}"
: >"$out"
run() {
  echo "== $*" >>"$out"
  if ! "$@" >>"$out" 2>&1; then
    echo "   (failed: $*)" >>"$out"
    echo "@table|$(basename "$1") FAILED|-|-|-|see $out" >>"$out"
  fi
}

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
b="$build/bench"
if [ "$mode" = quick ]; then
  q=--quick
  gb=--benchmark_min_time=0.0001
else
  q=
  gb=
fi
# Start-up counts under an X server with a window manager, where one is at hand.
if [ "$mode" != quick ] && command -v xvfb-run >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1; then
  run xvfb-run -a -s "-screen 0 1280x1024x24" \
    sh -c 'openbox >/dev/null 2>&1 & sleep 1; QT_QPA_PLATFORM=xcb "$0"; s=$?; kill $!; exit $s' \
    "$b/startup/startup_bench"
else
  run "$b/startup/startup_bench" $q
fi
run "$b/app/app_bench" $gb
run "$b/devicecfg/devicecfg_bench" $q
run "$b/comm/transfer/transfer_bench" $q
if [ "$mode" = quick ]; then
  run "$b/app/fanout_bench" --quick
else
  run "$b/app/fanout_bench" --rate 1440 --seconds 3 --baud 115200 --runs 1
  run "$b/app/fanout_bench" --rate 3200 --seconds 3 --baud 256000 --busy --runs 5
  run "$b/app/fanout_bench" --mix --seconds 3 --baud 256000 --busy --runs 5
  run "$b/app/fanout_bench" --rate 14400 --seconds 2 --baud 256000 --runs 5
fi
run "$b/app/flood_bench" $q
run "$b/app/idle_bench" $q
run "$b/app/read_all_bench" $q
run "$b/app/project_open_bench" $q
run "$b/comm/link/link_latency_bench" $([ "$mode" = quick ] && echo 10 || echo 300)
run "$b/comm/comm_bench" $gb
run "$b/listview/listview_bench" $gb

run "$b/controls/tree_bench" $q
run "$b/platform/platform_paint_bench" $gb
run "$b/grid/grid_bench" $gb
run "$b/uitoolkit/kttree_bench" $q
run "$b/uitoolkit/uitoolkit_list_bench" $gb
run "$b/uitoolkit/hexedit_bench" $q
run "$b/uitoolkit/uitoolkit_dock_bench" $gb
run "$b/toolbar/toolbar_bench" $gb
run "$b/mainwindow/device_tree_bench" $q
run "$b/mainview/mainview_bench" $q
run "$b/pageeditor/pageeditor_bench" $gb
run "$b/pageeditor/graphics/pageeditor_graphics_bench" $gb
run "$b/pageeditor/widgets/pageeditor_widgets_bench" $gb
run "$b/panelcontent/dmx/dmx_scenes_bench" $gb
run "$b/panelcontent/dmx/ui/dmx_scene_editor_bench" $q
run "$b/panelcontent/ir/panelcontent_ir_bench" $gb
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

echo "Benchmarks ($mode), $(nproc) cores, load average before: $load_before, after: $load_after"
{
  echo "benchmark|measured|baseline|ratio|goal"
  # Google Benchmark colours its lines; a row may follow a colour code.
  grep -o '@table|.*' "$out" | cut -d'|' -f2-
} | column -t -s'|'
