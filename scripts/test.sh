#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer (with the fuzz targets
# run briefly over their seeds), then the tests of the threaded parts (window
# core, serial link, transfer engine, application) under ThreadSanitizer;
# clang-tidy checks the program's sources after the normal build's tests.
# After the normal build every header and every source file of the tree is
# compiled on its own, and clang-tidy reads the program's sources. On a
# machine of fewer than four cores those whole-tree checks take only what
# changed since the branch left main (and what includes a changed header):
# there they would take a third of the run, and the tests come first
# (KESTRUNE_FULL_CHECKS=1 or 0 decides otherwise).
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
full_checks="${KESTRUNE_FULL_CHECKS:-$([ "$jobs" -ge 4 ] && echo 1 || echo 0)}"
changed=""
if [ "$full_checks" != 1 ]; then changed="--changed"; fi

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
stage "headers on their own" scripts/headers.sh build $changed
stage "sources on their own" scripts/sources.sh build $changed
stage "normal tests" ctest --preset default -j "$test_jobs"

if [ "${1:-}" != quick ]; then
  stage "clang-tidy" scripts/tidy.sh build $changed
  stage "sanitizer build" scripts/setup.sh asan
  # The log is searched for the sanitizers' reports too: a report from a
  # child process (the program a test starts) fails the run even when the
  # test itself passed.
  asan_tests() {
    local status=0
    env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp":print_suppressions=0 \
      ctest --preset asan -j "$test_jobs" >build-asan/ctest.log 2>&1 || status=$?
    tail -n 30 build-asan/ctest.log
    if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" build-asan/ctest.log; then
      echo "test: a sanitizer reported an error (build-asan/ctest.log)" >&2
      grep -nE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" build-asan/ctest.log | head -n 20 >&2
      return 1
    fi
    return "$status"
  }
  stage "sanitizer tests" asan_tests
  # Ten seconds a target (five below four cores): every seed is run, and new
  # inputs are looked for a while.
  stage "fuzz targets" scripts/fuzz.sh "${KESTRUNE_FUZZ_SECONDS:-$([ "$jobs" -ge 4 ] && echo 10 || echo 5)}" build-asan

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
