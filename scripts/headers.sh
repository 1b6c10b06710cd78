#!/usr/bin/env bash
# Compiles every header of the tree on its own: a file that includes only it,
# with the program's include path and Qt's (taken from the build's
# compile_commands.json), syntax only. A header that compiles only after the
# headers its unity batch happens to put before it fails here, by name.
# Every header git knows or would add is checked (tests, tools, benchmarks and
# fuzz targets too), so new ones need no list. Needs a configured build:
# scripts/setup.sh makes one.
#   scripts/headers.sh [build]             every header
#   scripts/headers.sh [build] --changed   the headers changed since the branch
#       left main and those that include one of them (scripts/changed.py)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd -P)"
only=""
if [ "${2:-}" = --changed ]; then
  only="$(scripts/changed.py headers)"
  echo "headers: checking $(printf '%s' "$only" | grep -c . || true) headers changed since the branch left main or including one"
  if [ -z "$only" ]; then exit 0; fi
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "headers: no $build/compile_commands.json; run scripts/setup.sh first" >&2
  exit 1
fi
exec python3 - "$build" "${HEADER_JOBS:-$(nproc)}" $only <<'PY'
import collections, concurrent.futures, json, os, shlex, subprocess, sys, time

build, jobs, only = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
top = os.getcwd()
start = time.monotonic()

# The include path and the macros every target agrees on; a macro that one
# test program defines for itself (with its own value) is left out.
entries = json.load(open(os.path.join(build, 'compile_commands.json')))
compiler, includes, defines = None, [], collections.defaultdict(set)
for e in entries:
    args = shlex.split(e['command']) if 'command' in e else e['arguments']
    compiler = compiler or args[0]
    i = 0
    while i < len(args):
        a = args[i]
        if a in ('-I', '-isystem') and i + 1 < len(args):
            flag = (a, args[i + 1])
            i += 1
        elif a.startswith('-I'):
            flag = ('-I', a[2:])
        elif a.startswith('-D'):
            name, _, value = a[2:].partition('=')
            defines[name].add(value)
            flag = None
        else:
            flag = None
        if flag and flag not in includes:
            includes.append(flag)
        i += 1
flags = ['-std=c++20', '-fsyntax-only', '-x', 'c++', '-I', top]
for kind, path in includes:
    flags += [kind, path]
for name, values in sorted(defines.items()):
    if len(values) == 1:
        value = next(iter(values))
        flags.append('-D' + name + ('=' + value if value else ''))

listed = only or subprocess.run(['git', 'ls-files', '--cached', '--others', '--exclude-standard', '*.h'],
                                check=True, capture_output=True, text=True).stdout.split()
headers = sorted(h for h in listed if os.path.isfile(h))

def check(header):
    r = subprocess.run([compiler] + flags + ['-'], input='#include "%s"\n' % header,
                       capture_output=True, text=True)
    return header, r.returncode, r.stderr

failed = []
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for header, status, errors in pool.map(check, headers):
        if status != 0:
            failed.append(header)
            print('headers: %s does not compile on its own:' % header)
            print('\n'.join(errors.splitlines()[:20]))

by_dir = collections.Counter(h.split('/')[0] for h in headers)
print('headers: %d headers compiled on their own (%s) in %.0f s with %s, %d jobs' % (
    len(headers), ', '.join('%s %d' % kv for kv in sorted(by_dir.items())),
    time.monotonic() - start, os.path.basename(compiler), jobs))
if failed:
    print('headers: %d failed: %s' % (len(failed), ' '.join(failed)), file=sys.stderr)
    sys.exit(1)
PY
