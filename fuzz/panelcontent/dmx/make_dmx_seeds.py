#!/usr/bin/env python3
"""Writes seed inputs for the DMX fuzzers, laid out from the file tables.

usage: make_dmx_seeds.py <scene-seed-dir> <dimmer-seed-dir>
"""
import os
import struct
import sys


def u16(v):
    return struct.pack(">H", v & 0xFFFF)


def u24(v):
    return bytes([(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF])


def record(number, levels):
    blocks = 0
    body = b""
    for b in range(32):
        chans = [(i, levels[16 * b + i + 1]) for i in range(16) if 16 * b + i + 1 in levels]
        if not chans:
            continue
        blocks |= 1 << b
        mask = sum(1 << i for i, _ in chans)
        body += u16(mask) + bytes(l for _, l in chans)
    return u24(number) + u16(1) + u16(number) + struct.pack(">I", blocks) + body


def scene_file(records):
    out = b"\x00\x40\x00\x01SCENES" + u16(len(records))
    at = 12 + 2 * len(records)
    for r in records:
        out += u16(at)
        at += len(r)
    return out + b"".join(records)


def name_file(entries):
    return b"\x00\x41\x00\x01SCNAME" + b"".join(u24(n) + t + b"\x00" for n, t in entries)


def index_file(count):
    return b"\x00\x42\x00\x01SCNIDX" + bytes(10 * count + 10)


def scene_seed(index, data, names):
    return u16(len(index)) + u16(len(data)) + index + data + names


def dimmer(names, device=b"Panel"):
    n = len(names)
    head = b"DIMMER" + u16(1) + u16(n) + b"\xEF\xFF" + bytes(4) + u16(100) + bytes(4) + u16(0)
    head += b"\xFF" * 5 + bytes(7)
    at = 50 + 32 * n
    recs = b""
    texts = b""
    for i, t in enumerate(names):
        recs += u16(i + 1) + u16(1) + u16(i + 1) + u16(0xFFFF) + bytes([0x0F, 0xFF, 0, 0xFF, 0]) + u16(0)
        recs += bytes([0, 0xFF, 0]) + u16(0) + bytes([0, 255]) + u16(0) + bytes([0, 0xFF]) + u16(at + len(texts))
        recs += b"\xFF" * 4
        texts += t + b"\x00"
    dev_at = at + len(texts)
    return head + u16(dev_at) + b"SCENE001SCN_" + recs + texts + device + b"\x00"


def main():
    scenes_dir, dimmer_dir = sys.argv[1], sys.argv[2]
    os.makedirs(scenes_dir, exist_ok=True)
    os.makedirs(dimmer_dir, exist_ok=True)
    recs = [record(1, {1: 0, 512: 255}), record(2, {}), record(70000, {c: c & 0xFF for c in range(1, 40)})]
    seeds = {
        "three": scene_seed(index_file(3), scene_file(recs), name_file([(1, b"Hall"), (70000, b"x" * 101)])),
        "empty": scene_seed(index_file(0), scene_file([]), name_file([])),
        "full": scene_seed(index_file(1), scene_file([record(5, {c: 9 for c in range(1, 513)})]), b""),
    }
    for name, data in seeds.items():
        with open(os.path.join(scenes_dir, name), "wb") as f:
            f.write(data)
    for name, data in {
        "three": dimmer([b"Channel 1", b"Channel 2", b"Channel 3"]),
        "long": dimmer([b"a" * 130, b"K\xfcche", b""]),
    }.items():
        with open(os.path.join(dimmer_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
