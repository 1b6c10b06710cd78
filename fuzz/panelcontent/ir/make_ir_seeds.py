#!/usr/bin/env python3
"""Writes a dataset and models file pair (from the record tables) as fuzzing seeds:
two bytes giving the dataset's length, the dataset, then the models file."""
import binascii
import os
import struct
import sys


def s(text):
    return bytes([len(text)]) + text.encode()


def dataset():
    comps = [(1, "TV", 2, 3, 0), (2, "Amp", 7, 1, 1)]
    b = bytearray([2, 0, 7, 1, 1, 0, 15]) + s("default") + bytes([0, 1, 0, 21, 0, 0])
    at = 21
    comp_at = []
    for number, name, out, power, carrier in comps:
        comp_at.append(at)
        at += 11 + len(name)
    model_at = at
    at += 5 + len("Sony")
    ops = [(1, "Power", 10, [0, 0x6D, 0x22]), (2, "Vol", 0, [0x5000])]
    op_at = []
    for op in ops:
        op_at.append(at)
        at += 10 + 2 * len(op[3]) + len(op[1])
    for i, (number, name, out, power, carrier) in enumerate(comps):
        nxt = comp_at[i + 1] if i + 1 < len(comps) else 0
        b += struct.pack(">HBHBBBH", comp_at[i] + 10, number, model_at, out, power, carrier, nxt) + s(name)
    b += struct.pack(">HH", model_at + 4, op_at[0]) + s("Sony")
    for i, (number, name, lead, words) in enumerate(ops):
        nxt = op_at[i + 1] if i + 1 < len(ops) else 0
        b += struct.pack(">HBHHH", op_at[i] + 9 + 2 * len(words), number, lead, nxt, 2 * len(words))
        b += b"".join(struct.pack(">H", w) for w in words) + s(name)
    return bytes(b), model_at


def models(crc, model_at):
    b = bytearray([2]) + struct.pack(">I", 11) + bytes([1, 1]) + struct.pack(">I", 24) + s("IR_MODL_IMO_")
    rec = 24
    ops_at = rec + 22 + 2 + len("Sony") + len("desc")
    b += struct.pack(">IIIHII", rec + 22, ops_at, 0, crc, model_at, rec + 23 + 4) + s("Sony") + s("desc")
    b += struct.pack(">IBHIH", ops_at + 13 + 2, 1, 0, 0, 2) + struct.pack(">H", 0x1234) + s("Only")
    return bytes(b)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "ir-corpus"
    os.makedirs(out, exist_ok=True)
    d, model_at = dataset()
    m = models(binascii.crc_hqx(d, 0), model_at)
    with open(os.path.join(out, "seed0"), "wb") as f:
        f.write(struct.pack(">H", len(d)) + d + m)


if __name__ == "__main__":
    main()
