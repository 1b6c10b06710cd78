#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build over its seed corpus for a while and
# fails on the first crash, leak or time-out. It builds nothing: build the
# 'fuzz' preset first (cmake --preset fuzz && cmake --build --preset fuzz),
# which also writes the seeds into <build>/fuzz-corpus/<target>/.
#
#   scripts/fuzz.sh [seconds-per-target] [fuzz-build-folder]
#
# Defaults: 60 seconds and build-fuzz/. New inputs that reach further are kept
# in <build>/fuzz-work/<target>/, so a later run goes on from them; a crash's
# input is written to <build>/fuzz-artifacts/. Each target's runs per second
# are printed at its end.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build="${2:-build-fuzz}"
case "$seconds" in
  '' | *[!0-9]*) echo "fuzz: seconds must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
if [ ! -d "$build/fuzz" ]; then
  echo "fuzz: no fuzz build in $build (configure and build the 'fuzz' preset first)" >&2
  exit 2
fi

# The targets are the executables the fuzz build made under fuzz/.
mapfile -t targets < <(find "$build/fuzz" -type f -perm -u+x ! -name '*.so' ! -path '*/CMakeFiles/*' | sort)
fuzzers=()
for t in "${targets[@]}"; do
  if grep -q LLVMFuzzerTestOneInput "$t" 2>/dev/null; then fuzzers+=("$t"); fi
done
if [ "${#fuzzers[@]}" -eq 0 ]; then
  echo "fuzz: no fuzz targets found under $build/fuzz" >&2
  exit 2
fi

mkdir -p "$build/fuzz-work" "$build/fuzz-artifacts"
# One target per processor at a time; each writes its verdict to a file and
# the verdicts are printed in the targets' order at the end.
jobs="${KESTRUNE_FUZZ_JOBS:-$(nproc)}"
run_target() {
  local t="$1" name seeds work log rc runs rate
  name="$(basename "$t")"
  seeds="$build/fuzz-corpus/$name"
  work="$build/fuzz-work/$name"
  log="$build/fuzz-work/$name.log"
  mkdir -p "$work"
  if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
    echo "FAILED $name: no seeds in $seeds" >"$log.verdict"
    return
  fi
  # The first folder takes the new inputs; the seeds are only read.
  "$t" "$work" "$seeds" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$name-" >"$log" 2>&1
  rc=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/.*exec\/s: *\([0-9]*\).*/\1/p' "$log" | tail -1)"
  if [ "$rc" -ne 0 ]; then
    {
      echo "FAILED $name (exit $rc, ${runs:-0} runs): see $log"
      grep -m 5 -E 'ERROR|SUMMARY|Test unit written' "$log" | sed 's/^/    /'
    } >"$log.verdict"
  else
    echo "ok     $name: ${runs:-0} runs in ${seconds} s, ${rate:-?} runs/s, corpus $(ls "$work" | wc -l) + $(ls "$seeds" | wc -l) seeds" >"$log.verdict"
  fi
}
for t in "${fuzzers[@]}"; do
  rm -f "$build/fuzz-work/$(basename "$t").log.verdict"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$t" &
done
wait
failed=0
passed=0
for t in "${fuzzers[@]}"; do
  verdict="$build/fuzz-work/$(basename "$t").log.verdict"
  if [ -f "$verdict" ] && head -c 2 "$verdict" | grep -q ok; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
  if [ -f "$verdict" ]; then cat "$verdict"; else echo "FAILED $(basename "$t"): it gave no verdict"; fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
