#!/usr/bin/env python3
"""The packet log of the real program, byte for byte, under a virtual X display with a window manager.

    packet_log_input.py --kestrune PATH --sim PATH [--shots DIR]

The program runs on the simulated network's pseudo-terminal with the packet log on, in a folder given
without its trailing separator. The devices sign on and a touch panel's directory is read. The log is
then read as a reader of the format must read it, and written again from its text by a writer made
from the format alone (header, 7-bit groups, keyed scrambling, a short last group rewritten with each
appended piece): the two files must be the same bytes. Its name is the program's and the hour's, its
first line the column header, and each packet the devices sent is one line, in order, with the
packet's bytes, its receive time, the delay since the one before and the decoder's texts.
"""

import argparse
import os
import re
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from real_input import check, open_options, read_device, run_one, serial_program, shot  # noqa: E402
from xsession import LineReader, wait_until  # noqa: E402

STEPS = (2, 5, 11, 4, 8, 14)
KEYS = (79, 18, 179, 119, 8, 197, 106, 41, 225, 61, 148, 80, 27, 216, 102, 242, 44, 133, 71, 174)
HEADER_LINE = "\r\nDate,Time,Pkt Delay,Message,From,To,Data,XData\r\n"
MONTHS = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")


def unscrambled(data):
    """The text of a log file: each byte from offset 7 unscrambled by its offset, every 7 bytes (and a
    shorter last group) unpacked into 8 characters of 7 bits, characters of value 0 dropped."""
    step, key = STEPS[data[3] % 6], data[4] % 20
    plain = bytes(b ^ KEYS[(key + step * p) % 20] for p, b in enumerate(data) if p >= 7)
    text = []
    for i in range(0, len(plain), 7):
        value = int.from_bytes(plain[i:i + 7], "little")
        text.extend(chr((value >> (7 * k)) & 0x7F) for k in range(8))
    return "".join(c for c in text if c != "\0")


def pack(chars):
    """Up to 8 characters as the bytes of their 7-bit group, up to its most significant non-zero byte."""
    value = sum((ord(c) & 0x7F) << (7 * k) for k, c in enumerate(chars))
    packed = value.to_bytes(7, "little")
    return packed[:max((j + 1 for j in range(7) if packed[j]), default=0)]


def unpack(group):
    value = int.from_bytes(group, "little")
    chars = [chr((value >> (7 * k)) & 0x7F) for k in range(8)]
    last = max((k + 1 for k in range(8) if chars[k] != "\0"), default=0)
    return chars[:last]


def append(data, text):
    """One appended piece: the short last group, unscrambled and unpacked, goes before the text; the
    whole is packed 8 characters at a time and scrambled by file offset from where that group began."""
    header = data[:7]
    step, key = STEPS[header[3] % 6], header[4] % 20
    length = len(data)
    whole = length - length % 7
    work = []
    if length != whole:
        work = unpack(bytes(data[p] ^ KEYS[(key + step * p) % 20] for p in range(whole, length)))
    work += list(text)
    out = bytearray()
    for i in range(0, len(work), 8):
        take = work[i:i + 8]
        if take[0] == "\0":
            continue
        out += pack(take)
    at = whole
    return data[:whole] + bytes(b ^ KEYS[(key + step * (at + j)) % 20] for j, b in enumerate(out))


def rewritten(header, lines, whole_lines=False):
    """The file the format gives for the header, the column header line (one piece) and the packet lines
    (each field's opening quote, text, closing quote and comma one piece each, then CR LF)."""
    data = bytes(header)
    data = append(data, HEADER_LINE)
    for fields in lines:
        if whole_lines:
            data = append(data, "".join('"%s",' % field for field in fields) + "\r\n")
            continue
        for field in fields:
            for piece in ('"', field, '"', ","):
                data = append(data, piece)
        data = append(data, "\r\n")
    return data


class Heard:
    """The simulated network's output, gathered as it comes: the packets the devices sent ("-> ")."""

    def __init__(self, process):
        self.lines = []
        self.lock = threading.Lock()
        reader = LineReader(process.stdout)
        self.path = reader.line(10)
        check(self.path and self.path.startswith("/dev/"), "the simulated network has a pseudo-terminal: %r" % self.path)

        def drain():
            while process.poll() is None:
                line = reader.line(1.0)
                if line:
                    with self.lock:
                        self.lines.append(line)
        threading.Thread(target=drain, daemon=True).start()

    def wait_quiet(self, quiet=1.5, timeout=30):
        """Waits until the devices have sent nothing for a while."""
        end = time.monotonic() + timeout
        count, since = -1, time.monotonic()
        while time.monotonic() < end:
            now = len(self.sent())
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
            time.sleep(0.1)
        check(False, "the devices fall silent")

    def sent(self):
        with self.lock:
            return [bytes.fromhex(line[3:]) for line in self.lines if line.startswith("-> ")]

    def received(self, prefix):
        with self.lock:
            return [line for line in self.lines if line.upper().startswith("<- " + prefix.upper())]


class Network:
    """The simulated devices on a pseudo-terminal, for serial_program and read_device."""

    def __init__(self, x, args, extra):
        self.process = x.start_devices([args.sim] + extra, stdout=subprocess.PIPE)
        self.heard_lines = Heard(self.process)
        self.path = self.heard_lines.path

    def wait_quiet(self):
        self.heard_lines.wait_quiet()

    def heard_containing(self, prefix, part, timeout=10):
        return wait_until(lambda: [line for line in self.heard_lines.received(prefix.upper())
                                   if part.upper() in line[3:].upper()], timeout)


def log_lines(text):
    """The packet lines of a log's text after its header line, each split into its eight fields."""
    check(text.startswith(HEADER_LINE), "the log starts with the column header line: %r" % text[:80])
    rows = text[len(HEADER_LINE):].split("\r\n")
    check(rows[-1] == "", "the log ends with a whole line: %r" % rows[-1][-120:])
    lines = []
    for row in rows[:-1]:
        m = re.fullmatch(r'"([^"]*)","([^"]*)","([^"]*)","([^"]*)","([^"]*)","([^"]*)","([^"]*)","(.*)",', row)
        check(m, "a line of eight quoted fields, each with its comma: %r" % row)
        lines.append(list(m.groups()))
    return lines


def milliseconds(time_field):
    h, m, s = time_field.split()
    return ((int(h) * 60 + int(m)) * 60) * 1000 + round(float(s) * 1000)


def expected_data(packet):
    if packet[0] == 0xAC:
        count = 4 * packet[1] + 4 if 4 * packet[1] + 4 <= 128 else 12
    else:
        count = 8
    return ",".join("%02x" % b for b in packet[:min(count, len(packet))])


def printable(b):
    return chr(b) if 0x20 <= b < 0x7F else "_"


def expected_texts(packet):
    """Message, From, To and XData of the packets this case makes the devices send."""
    names = {(207, 2): "Touch Panel Box 2", (243, 300): "Touch Panel Mk2 Box 300", (72, 3): "12 Channel Dimmer Box 3",
             (214, 0): "Kestrune Box 0"}
    if packet[0] == 0x5C:
        sender = names[(packet[1], packet[2])]
        if packet[3] == 0x80:
            return "Request Version (Master) ", sender, "", "."
        # Sign-ons: the touch panel names its port, the dimmer its module and port.
        role = {207: "(Port1)", 72: "Master (Port1)"}[packet[1]]
        return "Sign-on %s v%x.%02x" % (role, packet[4], packet[5]), sender, "", "."
    sender = names[(packet[3], packet[4] * 256 + packet[5])]
    target = {(0, 0): "0 Box 0 ", (211, 1): "PC Interface Mk2 Box 1 "}[(packet[6], packet[7] * 256 + packet[8])]
    message = {0x81: ":: Reply device reboot/request", 0x91: ":: Reply to file request",
               0x93: ":: Reply to request file transfer sequence with data "}[packet[2]]
    xdata = "."
    if packet[2] == 0x93:
        count = min(packet[12] * 256 + packet[13], 4 * packet[1] - 12)
        xdata = "".join(printable(b) for b in packet[14:14 + count])
    return message, sender, target, xdata


def case_packet_log(args, x):
    folder = os.path.join(x.tmp, "traffic")
    os.makedirs(folder)
    # A new log file begins with each hour: the case starts after the turn when the turn is near.
    now = time.localtime()
    if now.tm_min == 59 and now.tm_sec >= 20:
        check(wait_until(lambda: time.localtime().tm_hour != now.tm_hour, 60, 1.0), "the hour turns")
    # A touch panel with a box above 255 signs on in Varnet2; the others in Varnet1. The first panel
    # holds a file, which its directory lists.
    listed = os.path.join(x.tmp, "notes.txt")
    with open(listed, "wb") as f:
        f.write(b"Notes\r\n" * 3)
    network = Network(x, args, ["--device", "207:2", "--device", "243:300", "--device", "72:3",
                                "--file", "207:2:ABCDEFGHIJKL=" + listed])
    hours = {time.strftime("m%md%dh%H")}
    # The folder as typed, without its separator.
    program = serial_program(x, args, network, {"Options": {"LogToFile": 1, "LogFilePath": folder},
                                                "Loader": {"DeviceCode": 207, "Box": 2, "ReadEECfg": 0}})
    check(wait_until(lambda: len(network.heard_lines.sent()) >= 3, 15), "the three devices sign on")
    # The Options sheet confirmed with the log's settings as they are: the log goes on as it was (its
    # column header line begins it at the start only).
    sheet = open_options(x, program)
    x.key("ctrl+Tab", "ctrl+Tab", "ctrl+Tab")
    x.wait_still(sheet)
    shot(args, x, "packet-log-options")
    before = program.windows()
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Enter confirms the sheet")
    check(not [w for w in program.windows() if w not in before], "no box comes: %r" % program.windows())
    read_device(args, x, program, network, 207, 2, "packet-log")
    # The directory comes in data packets; the transfer is over when the devices fall silent.
    check(wait_until(lambda: any(p[0] == 0xAC and p[2] == 0x93 for p in network.heard_lines.sent()), 20),
          "the touch panel sends its directory")
    network.wait_quiet()
    hours.add(time.strftime("m%md%dh%H"))
    x.wait_still(program.window)
    shot(args, x, "packet-log-read")
    # The network asks the PC node for its version as the program signs on, before the devices sign on.
    sent = [bytes.fromhex("5cd600800000004e")] + network.heard_lines.sent()

    def files():
        return sorted(f for f in os.listdir(folder) if f.endswith(".elg"))

    def logged():
        # Whole lines so far, past the column header line's two.
        texts = [unscrambled(open(os.path.join(folder, f), "rb").read()) for f in files()]
        return sum(t.count("\r\n") for t in texts) - 2
    check(wait_until(lambda: files() and logged() >= len(sent), 15),
          "every packet the devices sent is logged: %d sent, files %r" % (len(sent), files()))
    names = files()
    # The program's name and the hour of the clock; one file unless the hour turned meanwhile.
    check(len(names) == 1 and names[0] in {"Kestrune Log %s.elg" % h for h in hours},
          "the log is the hour's \"Kestrune Log mMMdDDhHH.elg\" in the folder: %r (hours %r)" % (names, hours))
    with open(os.path.join(folder, names[0]), "rb") as f:
        data = f.read()
    check(data[0] == 1 and len(data) > 7, "the file starts with its 7-byte header, the first byte 1")
    text = unscrambled(data)
    lines = log_lines(text)
    check(len(lines) == len(sent), "one line per packet sent: %d lines, %d packets" % (len(lines), len(sent)))
    check(rewritten(data[:7], lines) == data,
          "the file is the bytes the format gives for its text, appended piece by piece")
    # The file's name puts the directory's last letter at the end of a group: written with each line in one
    # append, the file would be other bytes.
    check(rewritten(data[:7], lines, whole_lines=True) != data, "whole-line appends would give another file")
    today = time.localtime()
    previous = None
    for line, packet in zip(lines, sent):
        date, clock, delay, message, sender, target, hexdata, xdata = line
        check(date == "%02d %s %02d" % (today.tm_mday, MONTHS[today.tm_mon - 1], today.tm_year % 100),
              "the date is today's \"%%d %%b %%y\": %r" % date)
        check(re.fullmatch(r"[ \d]\d \d\d \d\d\.\d\d\d", clock), "the time is \"%%2d %%02d %%02d.%%03d\": %r" % clock)
        if previous is None:
            check(delay == "00 00 00.000", "the first packet's delay is 00 00 00.000: %r" % delay)
        else:
            d = max(0, milliseconds(clock) - milliseconds(previous))
            check(delay == "%2d %02d %02d.%03d" % (d // 3600000, d // 60000 % 60, d // 1000 % 60, d % 1000),
                  "the delay is the time since the packet before: %r after %r is %r" % (clock, previous, delay))
        previous = clock
        check(hexdata == expected_data(packet), "the data are the packet's bytes: %r, sent %s" % (hexdata, packet.hex()))
        check((message, sender, target, xdata) == expected_texts(packet),
              "the decoder's texts of %s: %r" % (packet.hex(), (message, sender, target, xdata)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    return run_one(parser, "packet-log", case_packet_log)


if __name__ == "__main__":
    sys.exit(main())
