#!/usr/bin/env bash
# Compiles every source file of the tree on its own, syntax only, with the
# flags of the target it belongs to (taken from the build's
# compile_commands.json; a file compiled inside a unity batch gets that
# batch's flags). A source file that compiles only after what its unity batch
# happens to include before it fails here, by name, as it would in a build
# without unity batches (a plain "cmake -S . -B b" with g++, say); the
# precompiled header the build gives each file is left out. Files the
# build does not compile (the fuzz targets of a build without them) get the
# flags every target agrees on. Needs a configured build: scripts/setup.sh
# makes one.
#   scripts/sources.sh [build] [file...]     the given files only, else all
#   scripts/sources.sh [build] --changed     the files changed since the branch
#       left main, and those that include a header changed since then,
#       directly or through other headers (scripts/changed.py; all files when
#       there is no main to compare with)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd -P)"
shift || true
if [ "${1:-}" = --changed ]; then
  shift
  mapfile -t files < <(scripts/changed.py sources)
  echo "sources: checking ${#files[@]} source files changed since the branch left main or including a changed header"
  if [ "${#files[@]}" = 0 ]; then exit 0; fi
  set -- "${files[@]}"
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "sources: no $build/compile_commands.json; run scripts/setup.sh first" >&2
  exit 1
fi
exec python3 - "$build" "${SOURCE_JOBS:-$(nproc)}" "$@" <<'PY'
import collections, concurrent.futures, json, os, re, shlex, subprocess, sys, time

build, jobs, only = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
top = os.getcwd()
start = time.monotonic()

def usable(args, source):
    """The compile command for one file, syntax only, writing nothing."""
    out, i = [], 0
    while i < len(args):
        a = args[i]
        # The output, and the batch (or file) the build compiles: only the one file is read here.
        if a in ('-o', '-MF', '-MT', '-MQ', '-c'):
            i += 2
            continue
        if a in ('-MD', '-MMD') or a.startswith('-O'):
            i += 1
            continue
        # The build's precompiled header (cmake/pch): the file is read without it.
        if a == '-Xclang' and i + 3 < len(args) and args[i + 1] in ('-include-pch', '-include') \
                and args[i + 2] == '-Xclang':
            i += 4
            continue
        if a in ('-Winvalid-pch', '-fpch-instantiate-templates'):
            i += 1
            continue
        out.append(a)
        i += 1
    # Every file of the tree: it must compile, warnings are for the build.
    return [out[0], '-fsyntax-only', '-Wno-everything' if 'clang' in os.path.basename(out[0]) else '-w'] + \
        out[1:] + [source]

entries = json.load(open(os.path.join(build, 'compile_commands.json')))
commands = {}
common_includes, defines, compiler = [], collections.defaultdict(set), None
included = re.compile(r'#include\s+"([^"]+\.cpp)"')
for e in entries:
    args = shlex.split(e['command']) if 'command' in e else e['arguments']
    compiler = compiler or args[0]
    path = e['file'] if os.path.isabs(e['file']) else os.path.join(e['directory'], e['file'])
    if re.search(r'unity_\d+_cxx\.cxx$', path):
        with open(path) as f:
            sources = [os.path.realpath(s) for s in included.findall(f.read())]
    else:
        sources = [os.path.realpath(path)]
    for s in sources:
        commands.setdefault(s, (e['directory'], args))
    i = 0
    while i < len(args):
        a = args[i]
        flag = None
        if a in ('-I', '-isystem') and i + 1 < len(args):
            flag = (a, args[i + 1])
            i += 1
        elif a.startswith('-I'):
            flag = ('-I', a[2:])
        elif a.startswith('-D'):
            name, _, value = a[2:].partition('=')
            defines[name].add(value)
        if flag and flag not in common_includes:
            common_includes.append(flag)
        i += 1
common = [compiler, '-std=c++20', '-I', top]
for kind, path in common_includes:
    common += [kind, path]
for name, values in sorted(defines.items()):
    if len(values) == 1:
        value = next(iter(values))
        common.append('-D' + name + ('=' + value if value else ''))

if only:
    listed = only
else:
    listed = subprocess.run(['git', 'ls-files', '--cached', '--others', '--exclude-standard', '*.cpp'],
                            check=True, capture_output=True, text=True).stdout.split()
files = sorted(f for f in listed if os.path.isfile(f))

def check(source):
    real = os.path.realpath(source)
    if real in commands:
        directory, args = commands[real]
        cmd = usable(args, real)
    else:
        directory, cmd = top, usable(common + ['-c'], real)
    r = subprocess.run(cmd, cwd=directory, capture_output=True, text=True)
    return source, r.returncode, r.stderr

failed = []
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for source, status, errors in pool.map(check, files):
        if status != 0:
            failed.append(source)
            print('sources: %s does not compile on its own:' % source)
            print('\n'.join(errors.splitlines()[:20]))
            sys.stdout.flush()

by_dir = collections.Counter(f.split('/')[0] for f in files)
print('sources: %d source files compiled on their own (%s) in %.0f s with %s, %d jobs' % (
    len(files), ', '.join('%s %d' % kv for kv in sorted(by_dir.items())),
    time.monotonic() - start, os.path.basename(compiler), jobs))
if failed:
    print('sources: %d failed: %s' % (len(failed), ' '.join(failed)), file=sys.stderr)
    sys.exit(1)
PY
