#!/usr/bin/env python3
"""The engineering page of a simulated device's settings sheet, opened from a
host window and driven with the real mouse and keyboard (XTEST, through
xdotool) under a virtual X display: the page reads the device, a start delay
typed into its box and "Write Data" clicked set it on the device, Enter
closes the sheet.

    dim_setup_real_input.py HOST
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from linehost import Failure, LineHost, check  # noqa: E402
from xsession import XSession, stop_process  # noqa: E402


def centre(rect):
    left, top, right, bottom = rect
    return (left + right) // 2, (top + bottom) // 2


class Host(LineHost):
    def __init__(self, x, path):
        self.read = None
        self.controls = {}
        self.device = None
        self.stepping = None
        self.closed = False
        LineHost.__init__(self, x, path)

    def take(self, line):
        parts = line.split()
        if not parts:
            return
        if parts[0] == "read":
            self.read = parts[1] if len(parts) > 1 else ""
        elif parts[0] == "control":
            self.controls[parts[1]] = tuple(int(v) for v in parts[2:6])
        elif parts[0] == "device":
            self.device = int(parts[1])
        elif parts[0] == "stepping":
            self.stepping = parts[1] == "1"
        elif parts[0] == "closed":
            self.closed = True

    def state(self):
        return "read %r, device %r" % (self.read, self.device)


def main():
    host_path = sys.argv[1]
    with XSession() as x:
        host = Host(x, host_path)
        sheet = host.open_by_button(x, "Engineering Host", "Controller Settings")
        # The page reads the device on opening: its start delay is 17.
        host.wait(lambda: host.read == "17", "the device is read", 30)
        host.drain(1.0)  # the window manager has placed the sheet
        check("delay" in host.controls and "write" in host.controls, "the page reports its controls")
        x.click(*centre(host.controls["delay"]))
        time.sleep(0.2)
        x.key("End")
        for _ in range(4):
            x.key("BackSpace")
        x.type_text("42")
        time.sleep(0.2)
        x.click(*centre(host.controls["write"]))
        host.wait(lambda: host.device == 42, "the device's start delay is written", 20)
        # The write goes on through its steps (closing during them stops it): the page is idle again after them.
        host.wait(lambda: host.stepping is False, "the write ends", 20)
        # Enter is OK with the keyboard in a field (on a push button Enter presses that button).
        x.activate(sheet)
        time.sleep(0.2)
        x.click(*centre(host.controls["delay"]))
        time.sleep(0.2)
        x.key("Return")
        host.wait(lambda: host.closed, "the sheet closes", 20)
        stop_process(host.process)
    print("ok")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAILED: %s" % failure)
        sys.exit(1)
