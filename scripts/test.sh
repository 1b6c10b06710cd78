#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the tests of the
# threaded parts (window core, serial link, transfer engine, application)
# under ThreadSanitizer; clang-tidy checks the program's sources first.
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

  # The link and transfer tests wait on simulated devices in real time, which
  # the sanitizer slows down: a test that misses a deadline runs once more.
  # A sanitizer report is never retried away: any report fails the run.
  scripts/setup.sh tsan
  ctest --preset tsan -j "$jobs" --repeat until-pass:2 2>&1 | tee build-tsan/ctest.log
  if grep -q "WARNING: ThreadSanitizer" build-tsan/ctest.log; then
    echo "test: ThreadSanitizer reported a race (build-tsan/ctest.log)" >&2
    exit 1
  fi
fi
