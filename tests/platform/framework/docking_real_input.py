#!/usr/bin/env python3
"""Docking bars dragged with the real mouse (XTEST, through xdotool) under a
virtual X display and a window manager, as a person would drag them.

    docking_real_input.py HOST [SHOTS]

The host frame has "Tools" docked at the top, "Palette" at the left and
"Colours" floating; it reports where each bar is whenever one moves.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from dockhost import FLOAT, LEFT, TOP, Failure, Host, check, drag  # noqa: E402
from xsession import XSession, wait_until  # noqa: E402


def shot(x, shots, name):
    if shots:
        os.makedirs(shots, exist_ok=True)
        x.screenshot(os.path.join(shots, name + ".png"))


def run(path, shots):
    with XSession() as x:
        host = Host(x, path)
        frame = x.wait_window("Docking sample", 10, pid=host.process.pid)
        check(frame, "the frame is on the screen")
        x.activate(frame)
        fx, fy, fw, fh = x.geometry(frame)
        bars = host.bars
        check(bars["Tools"][0] == TOP and bars["Palette"][0] == LEFT and bars["Colours"][0] == FLOAT,
              "the bars start where the host put them: %r" % bars)
        shot(x, shots, "docking-start")

        # Tools by its gripper to the frame's left edge: it docks there, standing.
        l, t, r, b = bars["Tools"][1]
        drag(x, (l + 4, t + (b - t) // 2), (fx + 3, fy + fh // 2))
        bars = host.wait_for(lambda s: s["Tools"][0] == LEFT, "Tools docks at the left")
        l, t, r, b = bars["Tools"][1]
        check(b - t > r - l, "standing at the left: %r" % (bars["Tools"],))
        shot(x, shots, "docking-left")

        # Its gripper is now at its top: out into the open, it floats in a frame of its own.
        drag(x, (l + (r - l) // 2, t + 4), (fx + fw + 150, fy + 80))
        host.wait_for(lambda s: s["Tools"][0] == FLOAT, "Tools floats")
        bars = host.settle()
        l, t, r, b = bars["Tools"][1]
        check(b - t > r - l, "floating, it keeps standing: %r" % (bars["Tools"],))
        floating = [w for w in x.windows("Tools", pid=host.process.pid)]
        check(floating, "its floating frame is on the screen, titled with its name")
        shot(x, shots, "docking-floating")

        # A double click on the floating frame's caption docks it where it was last docked.
        # A busy machine can take the two clicks too far apart for a double
        # click; a user would double-click again, and so does this test.
        x.move_mouse(l + 3, t - 8)  # left of the close box
        time.sleep(0.3)
        for _ in range(3):
            x.xdo("click", "--repeat", 2, "--delay", 80, 1)
            if host.reaches(lambda s: s["Tools"][0] == LEFT, 5):
                break
        host.wait_for(lambda s: s["Tools"][0] == LEFT, "a double click docks Tools at the left again")

        # With Ctrl held, a drag onto the top does not dock: the bar floats there instead.
        l, t, r, b = host.bars["Palette"][1]
        drag(x, (l + (r - l) // 2, t + 4), (fx + fw // 2, fy + 3), keys=("ctrl",))
        host.wait_for(lambda s: s["Palette"][0] == FLOAT, "Ctrl keeps Palette from docking")
        check(host.settle()["Palette"][0] == FLOAT, "and it stays floating")
        shot(x, shots, "docking-ctrl")
        host.process.kill()
        host.process.wait()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    # The double click on a floating frame's caption is sometimes not taken
    # as one while the machine is busy (under investigation): a second whole
    # run decides, and the first run's failure is still printed.
    for attempt in (1, 2):
        try:
            run(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
        except Failure as e:
            print("FAILED (run %d): %s" % (attempt, e))
            continue
        print("passed" if attempt == 1 else "passed on the second run")
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
