#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layer order is the one the build states: the KESTRUNE_DIRS list in the
top-level CMakeLists.txt, lowest first. A directory may include its own
headers and those of any directory listed before it; a nested directory
(project/document) belongs to the longest listed directory that contains it.
Qt headers are for the host (platform/qt) and the drawing back end
(platform/gdi) alone. Tests, tools, benchmarks and fuzz targets stand above
everything and are not checked.

Usage: check-layers.py [SOURCE_ROOT]
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HOSTS = ("platform/qt", "platform/gdi")
# Layers that stand on fewer layers than the ones listed before them: their
# includes outside their own layer must come from these. The toolkit is built
# on the platform (and may know the project model), never on the subsystems
# that happen to be listed before it.
STANDS_ON = {
    "uitoolkit": ("platform/", "project/", "uitoolkit/core/"),
    "uitoolkit/core": ("platform/", "project/"),
}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def layer_order(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"set\(KESTRUNE_DIRS\s+(.*?)\)", text, re.S)
    if not m:
        sys.exit("check-layers: no KESTRUNE_DIRS list in CMakeLists.txt")
    dirs = [line.split("#")[0].strip() for line in m.group(1).splitlines()]
    return [d for d in dirs if d]


def owner(path, order):
    """The listed directory a path belongs to, or None."""
    best = None
    for d in order:
        if path == d or path.startswith(d + "/"):
            if best is None or len(d) > len(best):
                best = d
    return best


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    order = layer_order(root)
    # A directory listed twice (none today) ranks at its first place.
    rank = {}
    for i, d in enumerate(order):
        rank.setdefault(d, i)
    faults = []
    checked = 0
    for d in order:
        top = os.path.join(root, d)
        if not os.path.isdir(top):
            continue
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                mine = owner(rel, order)
                if mine != d:
                    continue  # a nested listed directory walks its own files
                checked += 1
                with open(full, encoding="utf-8", errors="replace") as f:
                    for lineno, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        bracket, target = m.groups()
                        if bracket == "<":
                            first = target.split("/")[0]
                            if re.match(r"Q[A-Z]|Qt", first) and mine not in QT_HOSTS:
                                faults.append(f"{rel}:{lineno}: {mine} includes the Qt header <{target}>")
                            continue
                        theirs = owner(target, order)
                        if theirs is None or theirs == mine:
                            continue
                        if rank[theirs] > rank[mine]:
                            faults.append(f"{rel}:{lineno}: {mine} includes {target} of the higher layer {theirs}")
                        elif mine in STANDS_ON and not target.startswith(STANDS_ON[mine]):
                            faults.append(f"{rel}:{lineno}: {mine} includes {target} of {theirs}, "
                                          f"which it does not stand on")
    for fault in faults:
        print(fault)
    if not checked:
        sys.exit("check-layers: no source files found under " + root)
    print(f"check-layers: {checked} files, {len(faults)} includes against the layer order")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
