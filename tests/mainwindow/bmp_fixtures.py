#!/usr/bin/env python3
"""Writes Windows bitmaps of forms that netpbm does not write, from a plain
PBM picture, straight from the file format's field layout:

    bmp_fixtures.py topdown|v5white|rgb32 source.pbm out.bmp

topdown  1 bit, 40-byte header, rows stored top row first (negative height)
v5white  1 bit, 124-byte header, palette white then black
rgb32    32 bits per pixel, no colour table
"""
import struct
import sys


def read_plain_pbm(path):
    words = []
    with open(path) as f:
        for line in f:
            words += line.split("#", 1)[0].split()
    assert words[0] == "P1"
    w, h = int(words[1]), int(words[2])
    bits = "".join(words[3:])
    black = [[bits[y * w + x] == "1" for x in range(w)] for y in range(h)]
    return w, h, black


def one_bit_rows(w, black, white_index):
    stride = (w + 31) // 32 * 4
    rows = []
    for row in black:
        b = bytearray(stride)
        for x, is_black in enumerate(row):
            index = (0 if is_black else 1) if white_index == 1 else (1 if is_black else 0)
            if index:
                b[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(b))
    return rows


def write(path, header_size, w, h, bpp, palette, rows, top_down):
    pixels = b"".join(rows if top_down else list(reversed(rows)))
    info = struct.pack("<IiiHHIIiiII", header_size, w, -h if top_down else h, 1, bpp, 0, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    info += bytes(header_size - len(info))
    offset = 14 + header_size + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + palette + pixels)


def main():
    kind, source, out = sys.argv[1:4]
    w, h, black = read_plain_pbm(source)
    black_white = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    white_black = bytes([255, 255, 255, 0, 0, 0, 0, 0])
    if kind == "topdown":
        write(out, 40, w, h, 1, black_white, one_bit_rows(w, black, 1), True)
    elif kind == "v5white":
        write(out, 124, w, h, 1, white_black, one_bit_rows(w, black, 0), False)
    elif kind == "rgb32":
        rows = [b"".join(bytes([0, 0, 0, 0]) if b else bytes([255, 255, 255, 0]) for b in row) for row in black]
        write(out, 40, w, h, 32, b"", rows, False)
    else:
        sys.exit("unknown kind " + kind)


main()
