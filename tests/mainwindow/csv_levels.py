#!/usr/bin/env python3
"""Reads a DMX scene listing with Python's csv module and prints each scene's
channels back as "scene channel percent" lines, so the test can compare them
with the levels it stored."""
import csv
import re
import sys

scene = None
with open(sys.argv[1], newline="") as f:
    for row in csv.reader(f):
        if not row:
            continue
        first = row[0]
        if first.startswith("Scene Number::"):
            scene = int(first.split("::")[1])
            continue
        if scene is None or "::" in first:
            continue
        for field in row:
            m = re.fullmatch(r"\s*(\d+):\s*(\d+)%", field)
            if not m:
                sys.exit("not a channel entry: %r" % field)
            print(scene, int(m.group(1)), int(m.group(2)))
