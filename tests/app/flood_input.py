#!/usr/bin/env python3
"""The real program flooded by its communications server, under a virtual X
display with a window manager, with the packet log on.

    flood_input.py --kestrune PATH [--shots DIR]

The server of this test answers the program's calls and, once the program
asks for events, sends valid packet events as fast as the socket takes them.
While it does, the program's memory (/proc) stays within a bound of what it
held before, Alt+F opens the File menu and Escape closes it; the packet log
says how many packets it did not log, and holds only whole lines. After the
flood the program ends as asked.
"""

import argparse
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from modal_input import log_text  # noqa: E402
from real_input import check, run_one, shot, write_profile  # noqa: E402
from xsession import wait_until  # noqa: E402

# What the program may hold more than before, whatever comes: the bounds of its
# queues are a few tens of megabytes; without them a flood took gigabytes.
ALLOWED_GROWTH_MB = 120
# What the flood sends at least before it stops.
FLOOD_MB = 40


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def event_frame(packet):
    units = [0] + list(packet)
    payload = struct.pack("<iH", 0, len(units)) + struct.pack("<%dH" % len(units), *units)
    return bytes([0x84]) + struct.pack("<H", len(payload)) + payload


def varnet1(seq):
    p = [0x1C, seq & 0xFF, (seq >> 8) & 0xFF, 5, 0x20, 0, 0]
    return bytes(p + [(-sum(p)) & 0xFF])


class FloodServer:
    """Answers hello, calls and sends; floods events while flooding is set and the program asked for them."""

    def __init__(self, path):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(1)
        self.advised = threading.Event()
        self.flooding = threading.Event()
        self.stopping = threading.Event()
        self.sent = 0
        self.conn = None
        self.write_lock = threading.Lock()
        # The network's query of the PC node first, as a real network asks it.
        self.query = event_frame(bytes([0x5C, 0xD6, 0x00, 0x80, 0, 0, 0, (-(0x5C + 0xD6 + 0x80)) & 0xFF]))
        self.blob = b"".join(event_frame(varnet1(i)) for i in range(20000))
        threading.Thread(target=self.serve, daemon=True).start()

    def write(self, data):
        with self.write_lock:
            self.conn.sendall(data)

    def serve(self):
        self.conn, _ = self.listener.accept()
        threading.Thread(target=self.flood, daemon=True).start()
        buffer = b""
        try:
            while not self.stopping.is_set():
                data = self.conn.recv(65536)
                if not data:
                    return
                buffer += data
                while len(buffer) >= 3:
                    kind, length = buffer[0], struct.unpack_from("<H", buffer, 1)[0]
                    if len(buffer) < 3 + length:
                        break
                    payload, buffer = buffer[3:3 + length], buffer[3 + length:]
                    if kind == 0x01:
                        self.write(bytes([0x81]) + struct.pack("<HHi", 6, 1, 1))
                    elif kind in (0x02, 0x03):
                        self.write(bytes([0x82]) + struct.pack("<H", 16) + payload[:4] + struct.pack("<iii", 0, 1, 0))
                    elif kind == 0x04:
                        self.write(self.query)
                        self.advised.set()
        except OSError:
            pass

    def flood(self):
        self.advised.wait()
        try:
            while not self.stopping.is_set():
                if not self.flooding.wait(0.1):
                    continue
                self.write(self.blob)
                self.sent += len(self.blob)
        except OSError:
            pass

    def stop(self):
        self.stopping.set()
        self.flooding.clear()
        for s in (self.conn, self.listener):
            if s:
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                s.close()


def settled_mb(pid):
    """The program's memory once two samples a second apart differ by less than 2 %."""
    samples = [resident_mb(pid)]

    def steady():
        samples.append(resident_mb(pid))
        return abs(samples[-1] - samples[-2]) < samples[-2] / 50

    wait_until(steady, 20, 1.0)
    return samples[-1]


def case_flood(args, x):
    config = os.path.join(x.tmp, "config")
    folder = os.path.join(x.tmp, "logs")
    os.makedirs(config)
    os.makedirs(folder)
    path = os.path.join(x.tmp, "server.sock")
    server = FloodServer(path)
    try:
        write_profile(config, {"Options": {"Connection": 0, "LogToFile": 1, "LogFilePath": folder + "/"}})
        env = {"KESTRUNE_CONFIG_DIR": config, "KESTRUNE_SERVER": path, "HOME": x.tmp, "XDG_RUNTIME_DIR": x.tmp}
        process = x.start([args.kestrune], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = x.wait_window(" - Kestrune$", 30, pid=process.pid)
        check(window, "the main window shows")
        check(server.advised.wait(30), "the program asks the server for events")
        x.wait_still(window)
        x.activate(window)
        before = settled_mb(process.pid)
        peak = [before]

        def sample():
            peak[0] = max(peak[0], resident_mb(process.pid))

        server.flooding.set()
        # The program answers the keyboard while the flood goes on.
        check(wait_until(lambda: server.sent > 10 * 2 ** 20, 60, 0.05), "the flood is under way")
        sample()
        windows = x.windows(pid=process.pid)
        x.key("alt+f")
        menu = wait_until(lambda: [w for w in x.windows(pid=process.pid) if w not in windows], 60)
        menu = menu[0] if menu else None
        sample()
        check(menu, "Alt+F opens the File menu during the flood")
        shot(args, x, "flood-file-menu")
        x.key("Escape")
        check(wait_until(lambda: menu not in x.windows(pid=process.pid), 30), "Escape closes the menu")
        check(wait_until(lambda: (sample(), server.sent > FLOOD_MB * 2 ** 20)[1], 300, 0.05),
              "the flood sends %d MB" % FLOOD_MB)
        server.flooding.clear()
        sample()
        print("memory before %.1f MB, peak %.1f MB during a flood of %.0f MB" % (before, peak[0], server.sent / 2 ** 20))
        check(peak[0] <= before + ALLOWED_GROWTH_MB,
              "memory stays bounded: %.1f MB before, %.1f MB at the peak" % (before, peak[0]))
        check(process.poll() is None, "the program runs on")
        process.send_signal(signal.SIGTERM)
        try:
            code = process.wait(30)
        except Exception:  # noqa: BLE001
            code = None
        check(code == 0, "the program ends as asked: %r" % code)
        files = [os.path.join(folder, f) for f in sorted(os.listdir(folder)) if f.endswith(".elg")]
        check(files, "the packets are logged")
        text = "".join(log_text(f) for f in files)
        missed = [int(m) for m in re.findall(r'"(\d+) packets not logged: they came faster than they could be kept"',
                                            text)]
        lines = [line for line in text.split("\r\n") if line.startswith('"')]
        # Whether the log kept up depends on the machine: every packet sent is either logged or counted
        # among those not logged, but for what the socket may still have held when the program ended.
        frame = len(server.blob) // 20000
        packets = server.sent // frame
        unread = (1 << 20) // frame
        accounted = len(lines) + sum(missed)
        print("%d packets sent, %d lines logged, %d counted as not logged" % (packets, len(lines), sum(missed)))
        check(accounted >= packets - unread,
              "every packet is logged or counted: %d sent, %d lines, %d counted" % (packets, len(lines), sum(missed)))
        # The lines around each count, where a line cut short would be.
        near = {i + d for i, line in enumerate(lines) if "packets not logged" in line for d in (-1, 0, 1)}
        for i in sorted(near & set(range(len(lines)))) + [len(lines) - 1]:
            check(re.fullmatch(r'"\d\d [A-Z][a-z]{2} \d\d","[ \d]\d \d\d \d\d\.\d{3}",(.*",){6}', lines[i]),
                  "a whole line: %r" % lines[i])
        check(text.endswith("\r\n"), "the log ends with a whole line")
        print("the log holds %d lines and says %d packets were not logged" % (len(lines), sum(missed)))
    finally:
        server.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    return run_one(parser, "flood", case_flood)


if __name__ == "__main__":
    sys.exit(main())
