#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy over every source file of the
# program and its tools (tests and benchmarks aside), on all cores; any
# warning fails. Needs the default build's compile_commands.json:
# scripts/setup.sh builds it.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; run scripts/setup.sh first" >&2
  exit 1
fi
runner="$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)"
if [ -z "$runner" ]; then
  echo "tidy: run-clang-tidy is missing; run scripts/setup.sh first" >&2
  exit 1
fi
dirs='app|comm|devicecfg|grid|mainwindow|pageeditor|panelcontent|platform|project|resources|tools|uitoolkit'
start=$(date +%s)
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
# The framework's Create overloads hide the window's on purpose, as the API they
# follow does.
"$runner" -p "$build" -j "${TIDY_JOBS:-$(nproc)}" -quiet -extra-arg=-Wno-overloaded-virtual "^$PWD/($dirs)/.*\.cpp\$" >"$log" 2>&1 || status=$?
# Only the findings, not the progress lines and the per-file counts.
grep -E "warning:|error:" -A3 "$log" | grep -v "warnings generated" || true
echo "tidy: $(grep -c '^clang-tidy' "$log" || true) files in $(( $(date +%s) - start )) s"
if [ "$status" != 0 ]; then
  echo "tidy: clang-tidy found problems" >&2
  exit 1
fi
