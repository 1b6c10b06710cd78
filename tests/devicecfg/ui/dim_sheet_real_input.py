#!/usr/bin/env python3
"""The device settings sheet of a simulated dimmer, opened from a host window
and driven with the real mouse and keyboard (XTEST, through xdotool) under a
virtual X display: the sheet reads the device's levels, a slider dragged to
the top sets its channel to full on the device, Enter closes the sheet.

    dim_sheet_real_input.py HOST
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from linehost import Failure, LineHost, check  # noqa: E402
from xsession import XSession, stop_process  # noqa: E402


class Host(LineHost):
    def __init__(self, x, path):
        self.shown = None
        self.thumbs = {}
        self.device = {}
        self.closed = False
        LineHost.__init__(self, x, path)

    def take(self, line):
        parts = line.split()
        if not parts:
            return
        if parts[0] == "shown":
            self.shown = parts[1:]
        elif parts[0] == "thumb":
            self.thumbs[int(parts[1])] = tuple(int(v) for v in parts[2:6])
        elif parts[0] == "device":
            self.device[int(parts[1])] = int(parts[2])
        elif parts[0] == "closed":
            self.closed = True

    def state(self):
        return "shown %r, device %r" % (self.shown, self.device)


def main():
    host_path = sys.argv[1]
    with XSession() as x:
        host = Host(x, host_path)
        sheet = host.open_by_button(x, "Device Host", "Controller Settings")
        # The page reads the levels on opening: 255, 200, 0, 128 ... show as percents.
        expected = ["100", "80", "0", "52"]
        host.wait(lambda: host.shown is not None and host.shown[:4] == expected, "the levels are read", 30)
        host.wait(lambda: 3 in host.thumbs, "the slider is placed", 20)
        host.drain(1.0)  # the window manager has placed the sheet: the thumb is where it stays
        left, top, right, bottom = host.thumbs[3]
        start = ((left + right) // 2, (top + bottom) // 2)
        # Channel 3 is at 0: its thumb sits at the bottom; drag it to the top.
        x.move_mouse(*start)
        x.xdo("mousedown", 1)
        time.sleep(0.1)
        # Well past the top of the slider (the thumb stops there), each step a new place.
        target = max(2, top - 150)
        last = start[1]
        for i in range(1, 13):
            y = start[1] - (start[1] - target) * i // 12
            if y != last:
                x.move_mouse(start[0], y)
                last = y
            time.sleep(0.04)
        x.xdo("mouseup", 1)
        host.wait(lambda: host.device.get(3, 0) >= 250, "the device's channel 3 is set to full", 20)
        host.wait(lambda: host.shown[2] == "100", "the page shows channel 3 at 100", 20)
        check(host.device.get(1) == 255 and host.device.get(2) == 200 and host.device.get(4) == 128,
              "the other channels keep their levels: %r" % host.device)
        # Enter is OK.
        x.activate(sheet)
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
