#!/usr/bin/env python3
"""Toolkit bars dragged with the real mouse (XTEST, through xdotool) under a
virtual X display and a window manager, as a person would drag them.

    dock_real_input.py HOST [SHOTS]

The host frame has the "Standard" and "Edit" toolbars at the top, "Project"
and "Properties" at the left and "Output" at the bottom; it reports where
each bar is whenever one moves. A toolbar goes from the top to the left side,
out to float and back to the top; a docking window goes to another side.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xsession import LineReader, XSession  # noqa: E402

TOP, LEFT, RIGHT, BOTTOM, FLOAT = 59419, 59420, 59421, 59422, 59423


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Host:
    def __init__(self, x, path):
        self.process = x.start([path], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        self.bars = {}
        check(self.reader.line(10) == "ready", "the host starts")
        self.read_state()

    def read_state(self, timeout=10):
        bars = {}
        end = time.monotonic() + timeout
        while True:
            line = self.reader.line(max(0.1, end - time.monotonic()))
            if line is None:
                return None
            if line == "end":
                self.bars = bars
                return bars
            parts = line.split()
            if parts and parts[0] == "bar":
                bars[parts[1]] = (int(parts[2]), tuple(int(v) for v in parts[3:7]))

    def settle(self, quiet=0.6):
        while self.read_state(quiet) is not None:
            pass
        return self.bars

    def wait_for(self, predicate, what, timeout=10):
        end = time.monotonic() + timeout
        while not predicate(self.bars):
            left = end - time.monotonic()
            check(left > 0 and self.read_state(left) is not None, "%s: %r" % (what, self.bars))
        return self.bars


def drag(x, start, end, steps=14):
    x.move_mouse(*start)
    x.xdo("mousedown", 1)
    time.sleep(0.1)
    for i in range(1, steps + 1):
        x.move_mouse(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        time.sleep(0.05)
    time.sleep(0.15)
    x.xdo("mouseup", 1)


def shot(x, shots, name):
    if shots:
        os.makedirs(shots, exist_ok=True)
        x.screenshot(os.path.join(shots, name + ".png"))


def run(path, shots):
    with XSession() as x:
        host = Host(x, path)
        frame = x.wait_window("Toolkit docking sample", 10, pid=host.process.pid)
        check(frame, "the frame is on the screen")
        x.activate(frame)
        bars = host.settle()
        fx, fy, fw, fh = x.geometry(frame)
        check(bars["Edit"][0] == TOP and bars["Project"][0] == LEFT and bars["Output"][0] == BOTTOM,
              "the bars start where the host put them: %r" % bars)
        shot(x, shots, "dock-start")

        # Edit by its gripper to the frame's left edge: it docks there, standing.
        l, t, r, b = bars["Edit"][1]
        drag(x, (l + 3, t + (b - t) // 2), (fx + 4, fy + fh // 2))
        bars = host.wait_for(lambda s: s["Edit"][0] == LEFT, "Edit docks at the left")
        l, t, r, b = bars["Edit"][1]
        check(b - t > r - l, "standing at the left: %r" % (bars["Edit"],))
        shot(x, shots, "dock-toolbar-left")

        # Its gripper is now at its top: out into the open, it floats.
        drag(x, (l + (r - l) // 2, t + 3), (fx + fw + 120, fy + 90))
        host.wait_for(lambda s: s["Edit"][0] == FLOAT, "Edit floats")
        bars = host.settle()
        shot(x, shots, "dock-toolbar-floating")

        # By its caption back to the top edge of the frame: docked at the top again.
        l, t, r, b = bars["Edit"][1]
        drag(x, (l + 4, t - 8), (fx + fw // 2, fy + 2))
        bars = host.wait_for(lambda s: s["Edit"][0] == TOP, "Edit docks at the top again")
        l, t, r, b = bars["Edit"][1]
        check(r - l > b - t, "lying at the top: %r" % (bars["Edit"],))

        # Output by its caption (down its left edge) to the right side of the frame.
        bars = host.settle()
        l, t, r, b = bars["Output"][1]
        drag(x, (l + 8, t + (b - t) // 2), (fx + fw - 3, fy + fh // 2))
        bars = host.wait_for(lambda s: s["Output"][0] == RIGHT, "Output docks at the right")
        bars = host.settle()
        l, t, r, b = bars["Output"][1]
        check(b - t > r - l, "a docking window at the right stands: %r" % (bars["Output"],))
        shot(x, shots, "dock-window-right")
        host.process.kill()
        host.process.wait()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    try:
        run(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
    except Failure as e:
        print("FAILED: %s" % e)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
