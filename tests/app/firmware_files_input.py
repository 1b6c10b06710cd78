#!/usr/bin/env python3
"""Firmware files judged in the real program's Update Device Firmware dialog,
under a virtual X display and a window manager, driven by real key events,
against simulated devices on a pseudo-terminal: a damaged file, a file too
large for any device and a file made for another device's memory are each
refused with a message that names the file and says which and why, as is
a file cut short at a line end (the panel's firmware stays as it was); the
dialog stays open and answers, and a sound file then loads.

    firmware_files_input.py --kestrune PATH --sim PATH [--shots DIR]
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from xsession import XSession, stop_process, wait_until  # noqa: E402
from real_input import Failure, check, shot, run_one  # noqa: E402
import commands_input as ci  # noqa: E402
import outcomes_input as oi  # noqa: E402


def s2_records(path, start, data, damage_line=None, cut=False):
    """The bytes as S2 records of 32 bytes from the address given; the record on line
    damage_line (counting the S0 header as line 1) gets a wrong checksum. Cut, the file
    holds only the first half of its records and no end record, as a copy broken off
    at a line end leaves it."""
    lines = ["S00600004844521B"]
    for offset in range(0, len(data), 32):
        chunk = data[offset:offset + 32]
        address = start + offset
        body = bytes([len(chunk) + 4, address >> 16 & 0xFF, address >> 8 & 0xFF, address & 0xFF]) + chunk
        checksum = ~sum(body) & 0xFF
        if len(lines) + 1 == damage_line:
            checksum ^= 0x01
        lines.append("S2" + body.hex().upper() + "%02X" % checksum)
    if cut:
        lines = lines[:len(lines) // 2]
    else:
        lines.append("S804000000FB")
    with open(path, "w") as f:
        f.write("\r\n".join(lines) + "\r\n")


def image(length, device=207):
    data = bytearray((i * 29 + 5) & 0xFF for i in range(length))
    data[0:5] = bytes([ord("B"), 2, device, 4, 1])
    return bytes(data)


def refused(s, path, pattern, name):
    """The path typed into the dialog and OK: the message matches and names the file; the dialog
    stays open and still takes keys (Escape closes it)."""
    dialog = s.menu("d", "u", dialog="Update Device Firmware")
    s.keys("alt+f", "ctrl+a")
    s.x.type_text(path)
    since = s.mark()
    s.keys("Return")
    s.message(pattern, name, since)
    check(dialog in s.program.named("Update Device Firmware"), "the dialog stays open after the message")
    s.answer(dialog, "Escape")
    s.no_message(s.mark())


def run(args, x):
    s = oi.start(args, x)
    oi.read_panel(s)
    s.select_row(ci.DEVICE_ROW)
    tmp = s.x.tmp

    damaged = os.path.join(tmp, "damaged.s19")
    s2_records(damaged, 0, image(3000), damage_line=3)
    refused(s, damaged, r"^File .*/damaged\.s19 \| Is damaged: line 3: its checksum is [0-9A-F]{2} where its bytes "
                        r"make [0-9A-F]{2}\. \| File not loaded$", "firmware-file-damaged")

    # 0x20000 bytes of sound records (the image would be 0x20020 bytes) and a great many more after them.
    big = os.path.join(tmp, "big.s19")
    s2_records(big, 0, image(0x20000) * 16)
    refused(s, big, r"^File .*/big\.s19 \| Is too large for any device: its data runs from address 0x0 to 0x1FFFFF "
                    r"\(2097152 bytes\); with the 32-byte download header, padded to a multiple of 32 bytes, that is "
                    r"an image of 2097184 bytes, and no device takes an image of more than 131071 bytes\. \| "
                    r"File not loaded$", "firmware-file-too-large")

    # Sound records, but only the first half of them: the file was cut at a line end. The panel's
    # firmware stays as it was.
    writes = s.network.state()["firmware"]
    cut = os.path.join(tmp, "cut.s19")
    s2_records(cut, 0, image(3000), cut=True)
    refused(s, cut, r"^File .*/cut\.s19 \| Is damaged: it ends without its end record: it may be cut short\. \| "
                    r"File not loaded$", "firmware-file-cut")
    check(s.network.state()["firmware"] == writes, "the panel's firmware is as it was: %r" % s.network.state())

    # Firmware that begins at 0x8000, where the sensors' firmware lives; the panel's begins at 0.
    other = os.path.join(tmp, "sensor.s19")
    s2_records(other, 0x8000, image(600, 167))
    refused(s, other, r"^File .*/sensor\.s19 \| Is not suitable for the device [^|]+ \| File not loaded \|  \| "
                      r"Its data begins at address 0x8000, where the device's firmware begins at 0x0\.$",
            "firmware-file-other-device")

    # A sound file still loads and goes to the panel.
    good = os.path.join(tmp, "panel.s19")
    s2_records(good, 0, image(3000))
    dialog = s.menu("d", "u", dialog="Update Device Firmware")
    s.keys("alt+f", "ctrl+a")
    s.x.type_text(good)
    since = s.mark()
    s.answer(dialog)
    s.status(r"^Wrote firmware 4\.01 build \d+ to Touch Panel Box 2\.  All 2 transfers done\.$", since, 60)
    stop_process(s.program.process)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    return run_one(parser, "firmware-files", run)


if __name__ == "__main__":
    sys.exit(main())
