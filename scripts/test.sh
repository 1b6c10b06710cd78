#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer (with the fuzz targets
# run briefly over their seeds), then the tests of the threaded parts (window
# core, serial link, transfer engine, application) under ThreadSanitizer;
# clang-tidy checks the program's sources after the normal build's tests.
# Every header of the tree is compiled on its own after the normal build, and
# so are the source files changed on this branch (scripts/sources.sh checks
# them all; on two cores that takes longer than the rest of CI's budget).
# "scripts/test.sh quick" runs the normal build only. At the end a table says
# how long each stage took, in wall time and processor time.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
# Many tests wait on windows, simulated devices and child processes rather
# than compute, so a few more of them run at once than there are cores; many
# more only make each one's X server and window manager answer late (on 8
# cores, 24 at once took longer than 12).
test_jobs=$((jobs + 4))

stages=()
# Runs one stage and notes its wall time and the processor time of its processes.
stage() {
  local name="$1" start cpu cpu0 cpu1 status=0
  shift
  start=$(date +%s.%N)
  children_cpu; cpu0=$cpu
  "$@" || status=$?
  children_cpu; cpu1=$cpu
  stages+=("$(awk -v n="$name" -v w="$(date +%s.%N)" -v s="$start" -v a="$cpu0" -v b="$cpu1" \
    'BEGIN { printf "%-26s %8.0f s %9.0f s", n, w - s, b - a }')")
  if [ "$status" != 0 ]; then
    report
    exit "$status"
  fi
}
# The user and system time of every finished child process of this shell, in
# $cpu ("times" must run in this shell, not in a subshell of its own).
times_file="$(mktemp)"
trap 'rm -f "$times_file"' EXIT
children_cpu() {
  times >"$times_file"
  cpu=$(tail -1 "$times_file" | awk '{
    total = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); total += p[1] * 60 + p[2] }
    print total }')
}
report() {
  echo
  printf '%-26s %10s %11s\n' stage wall processor
  printf '%s\n' "${stages[@]}"
}

stage "set-up and normal build" scripts/setup.sh default
stage "headers on their own" scripts/headers.sh build
stage "changed sources alone" scripts/sources.sh build --changed
stage "normal tests" ctest --preset default -j "$test_jobs"

if [ "${1:-}" != quick ]; then
  stage "clang-tidy" scripts/tidy.sh
  stage "sanitizer build" scripts/setup.sh asan
  # A test that fails without a sanitizer report runs once more: the
  # toolkit's floating-caption popup can lose the activation to a late focus
  # change on a loaded machine (its cause is still open). A sanitizer report
  # is never retried away: any report fails the run.
  asan_tests() {
    local status=0
    env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp":print_suppressions=0 \
      ctest --preset asan -j "$test_jobs" --repeat until-pass:2 >build-asan/ctest.log 2>&1 || status=$?
    tail -n 30 build-asan/ctest.log
    if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" build-asan/ctest.log; then
      echo "test: a sanitizer reported an error (build-asan/ctest.log)" >&2
      grep -nE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" build-asan/ctest.log | head -n 20 >&2
      return 1
    fi
    return "$status"
  }
  stage "sanitizer tests" asan_tests
  stage "fuzz targets" scripts/fuzz.sh "${KESTRUNE_FUZZ_SECONDS:-10}" build-asan

  # The link and transfer tests wait on simulated devices in real time, which
  # the sanitizer slows down: a test that misses a deadline runs once more.
  # A sanitizer report is never retried away: any report fails the run.
  stage "thread sanitizer build" scripts/setup.sh tsan
  tsan_tests() {
    local status=0
    ctest --preset tsan -j "$test_jobs" --repeat until-pass:2 >build-tsan/ctest.log 2>&1 || status=$?
    tail -n 30 build-tsan/ctest.log
    if grep -q "WARNING: ThreadSanitizer" build-tsan/ctest.log; then
      echo "test: ThreadSanitizer reported a race (build-tsan/ctest.log)" >&2
      return 1
    fi
    return "$status"
  }
  stage "thread sanitizer tests" tsan_tests
fi
report
