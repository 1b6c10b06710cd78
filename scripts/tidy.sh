#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy over every source file of the
# program and its tools (tests and benchmarks aside), on all cores; any
# warning fails. Needs the default build's compile_commands.json:
# scripts/setup.sh builds it.
#   scripts/tidy.sh [build]             every source file
#   scripts/tidy.sh [build] --changed   the batches holding a source file changed
#       since the branch left main or including a changed header
#
# The build compiles its sources in unity batches, and clang-tidy reads those
# batches: the program's headers are parsed once a batch rather than once a
# file. Findings are reported in the batched source files themselves, as when
# each is read alone (the header filter names them); headers are not reported.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd -P)"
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
# The batches of the program's own targets, and its sources compiled alone.
files="^($build/($dirs)/.*/Unity/unity_[0-9]+_cxx\.cxx|$PWD/($dirs)/.*\.cpp)\$"
if [ "${2:-}" = --changed ]; then
  # Only the batches holding a source changed since the branch left main, or
  # one that includes a changed header (scripts/changed.py).
  files="$(scripts/changed.py sources | python3 -c '
import json, re, sys
build, dirs, top = sys.argv[1:]
wanted = {"%s/%s" % (top, f.strip()) for f in sys.stdin if re.match("(%s)/" % dirs, f)}
batch = re.compile("^%s/(%s)/.*/Unity/unity_[0-9]+_cxx\\.cxx$" % (re.escape(build), dirs))
chosen = []
for e in json.load(open(build + "/compile_commands.json")):
    f = e["file"]
    if batch.match(f):
        held = set(re.findall(r"#include \"([^\"]+)\"", open(f).read()))
        if held & wanted:
            chosen.append(f)
    elif f in wanted:
        chosen.append(f)
print("^(%s)$" % "|".join(re.escape(f) for f in chosen) if chosen else "")
' "$build" "$dirs" "$PWD")"
  if [ -z "$files" ]; then
    echo "tidy: no source of the program changed since the branch left main"
    exit 0
  fi
fi
status=0
# The configuration is given, not looked up beside each batch: a build folder
# outside the source tree has none.
"$runner" -p "$build" -j "${TIDY_JOBS:-$(nproc)}" -quiet -config="$(cat .clang-tidy)" \
  -header-filter="^$PWD/($dirs)/.*\.cpp\$" "$files" >"$log" 2>&1 || status=$?
# Only the findings, not the progress lines and the per-file counts.
grep -E "warning:|error:" -A3 "$log" | grep -v "warnings generated" || true
count=$(grep -c '^clang-tidy' "$log" || true)
sources=$(python3 - "$build" "$dirs" "$PWD" "$files" <<'PY'
import json, re, sys
build, dirs, top, files = sys.argv[1:]
batch = re.compile('^%s/(%s)/.*/Unity/unity_[0-9]+_cxx\\.cxx$' % (re.escape(build), dirs))
alone = re.compile('^%s/(%s)/.*\\.cpp$' % (re.escape(top), dirs))
checked = re.compile(files)
n = 0
for e in json.load(open(build + '/compile_commands.json')):
    f = e['file']
    if not checked.match(f):
        continue
    if batch.match(f):
        n += sum(1 for line in open(f) if line.startswith('#include'))
    elif alone.match(f):
        n += 1
print(n)
PY
)
echo "tidy: $sources source files in $count batches in $(( $(date +%s) - start )) s"
if [ "$status" != 0 ] || [ "$count" = 0 ]; then
  echo "tidy: clang-tidy found problems" >&2
  exit 1
fi
