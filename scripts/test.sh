#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, with clang-tidy over
# the program's sources in between.
# "scripts/test.sh quick" runs the normal build only.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

scripts/setup.sh default
ctest --preset default -j "$jobs"

if [ "${1:-}" != quick ]; then
  scripts/tidy.sh
  scripts/setup.sh asan
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp":print_suppressions=0 \
    ctest --preset asan -j "$jobs"
fi
