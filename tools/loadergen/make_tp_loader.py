#!/usr/bin/env python3
"""Writes the touch panel's loader image, the program's binary resource 314.

The image is a download image as the panels' boot loader takes it: the
32-byte download header (format 2) followed by the application data, whose
own header starts with 'S' and carries the device code (image byte 34), the
version (bytes 35-36) and the build (bytes 54-55). The code part is a small
stand-in that does nothing; it exists so that the program has a loader image
to queue before a panel's firmware, made entirely here.

Usage: make_tp_loader.py OUTPUT.bin
"""

import struct
import sys

DEVICE_CODE = 207       # the touch panel
TYPE_CODE = b"TPIM"     # its device-type code in download headers
VERSION = (0x01, 0x00)  # 1.00
BUILD = 1
DATA_LENGTH = 96        # a multiple of 32, as the S-record reader pads images


def application_data():
    data = bytearray(DATA_LENGTH)
    data[0] = ord("S")            # application header signature
    data[1] = 1                   # application header version
    data[2] = DEVICE_CODE         # image byte 34
    data[3], data[4] = VERSION    # image bytes 35-36
    name = b"TP loader"
    data[5:5 + len(name)] = name  # a label, image bytes 37-45
    data[22:24] = struct.pack(">H", BUILD)  # image bytes 54-55
    # The stand-in code: a jump to itself, so that a panel that ran it would
    # simply wait for the next download.
    data[32:36] = bytes([0x80, 0xFE, 0x00, 0x00])
    return bytes(data)


def download_header(data):
    header = bytearray(32)
    header[0] = ord("B")
    header[1] = 2
    header[2:6] = struct.pack(">I", len(data))
    header[6:10] = struct.pack(">I", (-sum(data)) & 0xFFFFFFFF)
    header[10] = 1
    header[11] = 1
    header[12] = 0xFF
    header[13] = DEVICE_CODE
    header[14:18] = TYPE_CODE
    header[18] = 3
    header[19] = 2
    header[31] = (-sum(header[:31])) & 0xFF
    return bytes(header)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    data = application_data()
    with open(sys.argv[1], "wb") as out:
        out.write(download_header(data) + data)


if __name__ == "__main__":
    main()
