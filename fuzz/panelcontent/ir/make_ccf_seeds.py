#!/usr/bin/env python3
"""Writes a few small CCF files (from the record tables) as a fuzzing seed corpus."""
import binascii
import os
import struct
import sys


class Ccf:
    def __init__(self):
        self.b = bytearray(74)

    def here(self):
        return len(self.b)

    def string(self, s):
        at = self.here()
        self.b += bytes([len(s)]) + s.encode()
        return at

    def code(self, name, words):
        ref = self.string(name) if name else 0
        at = self.here()
        self.b += struct.pack(">HI", 6 + 2 * len(words), ref) + b"".join(struct.pack(">H", w) for w in words)
        return at

    def actions(self, acts):
        at = self.here()
        self.b += bytes([len(acts), 0])
        for kind, target in acts:
            self.b += struct.pack(">BII", kind, 0, target)
        return at

    def timer(self, start, stop):
        at = self.here()
        self.b += struct.pack(">III", 0, 1, 2)
        for kind, target in (start, stop):
            self.b += struct.pack(">BII", kind, 0, target)
        return at

    def button(self, actions):
        at = self.here()
        self.b += struct.pack(">HHII", 60, 30, actions, 0) + bytes(26)
        return at

    def frame(self, children):
        at = self.here()
        self.b += struct.pack(">HHII", 100, 100, 0, 0) + bytes(6) + bytes([len(children), 0])
        for kind, target in children:
            self.b += struct.pack(">HHIB", 0, 0, target, kind)
        return at

    def panel(self, items, nxt=0):
        at = self.here()
        self.b += struct.pack(">IIBB", nxt, 0x80000000, len(items), len(items))
        for kind, target in items:
            self.b += struct.pack(">HHIB", 0, 0, target, kind)
        return at

    def device(self, name, lists, panels=0, nxt=0):
        ref = self.string(name)
        at = self.here()
        rec = bytearray(65)
        struct.pack_into(">II", rec, 0, nxt, ref)
        for i, l in enumerate(lists[:8]):
            struct.pack_into(">I", rec, 16 + 4 * i, l)
        struct.pack_into(">I", rec, 60, panels)
        self.b += rec
        return at

    def finish(self, version, home, first, macro, extra):
        struct.pack_into(">H", self.b, 36, version)
        struct.pack_into(">IIII", self.b, 48, home, first, macro, 0)
        struct.pack_into(">I", self.b, 64 if version < 2 else 68, extra)
        n = len(self.b)
        struct.pack_into(">I", self.b, 40, n)
        struct.pack_into(">I", self.b, 16, n)
        self.b += struct.pack(">H", binascii.crc_hqx(bytes(self.b), 0))
        return bytes(self.b)


def seeds():
    c = Ccf()
    l1 = c.actions([(1, c.code("Power", [0, 0x6D, 0x22, 2]))])
    t = c.timer((1, c.code("On", [0x5000, 1])), (1, c.code("", [0x6000])))
    l2 = c.actions([(7, t), (4, 0)])
    btn = c.button(c.actions([(1, c.code("Up", [1, 2, 3]))]))
    fr = c.frame([(1, btn)])
    p2 = c.panel([(1, btn)])
    p1 = c.panel([(0, fr), (1, btn)], p2)
    d2 = c.device("VCR", [0, l2])
    d1 = c.device("TV", [l1, 0, 0, l2], p1, d2)
    yield c.finish(2, 0, d1, 0, p2)

    c = Ccf()
    home = c.device("Home", [c.actions([(1, c.code("Mute", [7]))])])
    extra = c.panel([(1, c.button(c.actions([(1, c.code("x", [9]))])))])
    yield c.finish(1, home, 0, home, extra)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "ccf-corpus"
    os.makedirs(out, exist_ok=True)
    for i, data in enumerate(seeds()):
        with open(os.path.join(out, "seed%d.ccf" % i), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
