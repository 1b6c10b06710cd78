#!/usr/bin/env python3
"""Checks the program's CRC-16/XMODEM against Python's binascii.crc_hqx."""
import binascii
import os
import random
import struct
import subprocess
import sys
import tempfile

tool = sys.argv[1]


def run(mode, data):
    with tempfile.NamedTemporaryFile(delete=False) as f:
        f.write(data)
        path = f.name
    try:
        out = subprocess.run([tool, mode, path], check=True, capture_output=True, text=True).stdout
        return int(out.strip(), 16)
    finally:
        os.unlink(path)


def s(text):
    return bytes([len(text)]) + text.encode("latin-1")


def dataset(rng):
    """A random but well-formed dataset, laid out from the record tables."""
    comps = [(rng.randrange(256), "C%d" % i * rng.randrange(1, 4)) for i in range(rng.randrange(0, 6))]
    words = [rng.randrange(65536) for _ in range(rng.randrange(1, 40))]
    b = bytearray([2, 0, 7, 1, 1, 0, 15]) + s("default") + bytes([0, 1]) + struct.pack(">HH", 21 if comps else 0, 0)
    at = 21
    starts = []
    for _, name in comps:
        starts.append(at)
        at += 11 + len(name)
    model_at = at
    op_at = model_at + 5 + 1
    for i, (number, name) in enumerate(comps):
        nxt = starts[i + 1] if i + 1 < len(comps) else 0
        b += struct.pack(">HBHBBBH", starts[i] + 10, number, model_at, i % 8, 1, 0, nxt) + s(name)
    if comps:
        b += struct.pack(">HH", model_at + 4, op_at) + s("M")
        b += struct.pack(">HBHHH", op_at + 9 + 2 * len(words), 1, 0, 0, 2 * len(words))
        b += b"".join(struct.pack(">H", w) for w in words) + s("op")
    return bytes(b)


def main():
    failures = 0
    cases = [b"", b"123456789", bytes(range(256)), b"\xff" * 1000]
    rng = random.Random(20261212)
    cases += [bytes(rng.randrange(256) for _ in range(rng.randrange(1, 3000))) for _ in range(40)]
    for data in cases:
        ours, theirs = run("crc", data), binascii.crc_hqx(data, 0)
        if ours != theirs:
            print("crc mismatch for %d bytes: %04X != %04X" % (len(data), ours, theirs))
            failures += 1
    if run("crc", b"123456789") != 0x31C3:
        print("check value of 123456789 is not 31C3")
        failures += 1
    for _ in range(20):
        data = dataset(rng)
        ours, theirs = run("dataset", data), binascii.crc_hqx(data, 0)
        if ours != theirs:
            print("dataset checksum mismatch: %04X != %04X" % (ours, theirs))
            failures += 1
    print("%d failures" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
