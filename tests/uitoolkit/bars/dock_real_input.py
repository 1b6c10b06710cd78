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
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from dockhost import BOTTOM, FLOAT, LEFT, RIGHT, TOP, Failure, Host, check, drag  # noqa: E402
from xsession import XSession  # noqa: E402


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
