#!/usr/bin/env python3
"""Writes seed inputs for the name-file fuzzer, laid out from the file table.

usage: make_names_seeds.py <seed-dir>
"""
import os
import struct
import sys


def names_file(names):
    out = struct.pack(">H", len(names))
    at = 2 + 8 * len(names)
    texts = b""
    for first, second, text in names:
        length = len(text) + 1
        out += struct.pack(">HHHH", first, second, at + len(texts), length)
        texts += text + b"\x00"
    return out + texts


def main():
    os.makedirs(sys.argv[1], exist_ok=True)
    seeds = {
        "empty": names_file([]),
        "two": names_file([(1, 0, b"Hall"), (2, 5, b"Stage")]),
        "long": names_file([(i, i % 7, bytes([65 + i % 26]) * (i % 70)) for i in range(1, 60)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(sys.argv[1], name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
