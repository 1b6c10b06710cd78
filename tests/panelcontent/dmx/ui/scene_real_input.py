#!/usr/bin/env python3
"""The scene editor driven with the real keyboard and mouse (XTEST, through
xdotool) under a virtual X display, its live preview going to the simulated
network: a person types a channel name into its grid, then a new scene name,
drags a channel slider to the top and presses OK.

    scene_real_input.py HOST
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from xsession import LineReader, XSession  # noqa: E402


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    host = sys.argv[1]
    with XSession(window_manager=True) as x:
        process = x.start([host, "live"], stdout=subprocess.PIPE)
        reader = LineReader(process.stdout)
        # First a channel name, typed over in its grid cell and ended with Enter.
        cell = None
        while True:
            line = reader.line(20)
            if line is None:
                fail("the name grid did not come up")
            if line == "ready-names":
                break
            if line.startswith("cell "):
                cell = [int(v) for v in line.split()[1:]]
        time.sleep(0.5)
        x.click(*cell)
        time.sleep(0.2)
        # The first key opens the cell's editor; the rest go into it.
        x.type_text("F")
        time.sleep(0.3)
        x.type_text("oyer lights")
        x.key("Return")
        line = reader.line(25)
        if line != "stored-name Foyer lights":
            fail("the typed channel name was not stored: %r" % line)
        places = {}
        while True:
            line = reader.line(20)
            if line is None:
                fail("the editor did not come up")
            if line == "ready":
                break
            parts = line.split()
            places[parts[0]] = [int(v) for v in parts[1:]]
        time.sleep(0.5)
        # The name: select what is there and type over it.
        x.click(*places["name"])
        time.sleep(0.2)
        x.key("ctrl+a")
        x.type_text("Lobby")
        time.sleep(0.2)
        # The first row's slider, dragged by its thumb to the top: full level.
        fx, fy, tx, ty = places["slider"]
        x.move_mouse(fx, fy)
        x.xdo("mousedown", "1")
        time.sleep(0.1)
        steps = 10
        for i in range(1, steps + 1):
            x.move_mouse(fx, fy + (ty - 4 - fy) * i // steps)
            time.sleep(0.05)
        x.xdo("mouseup", "1")
        time.sleep(0.3)
        x.click(*places["ok"])
        report = {}
        while True:
            line = reader.line(20)
            if line is None:
                fail("no report after OK: %r" % report)
            if line == "end":
                break
            key, _, value = line.partition(" ")
            report[key] = value
        process.wait(10)
        if report.get("written") != "1":
            fail("OK did not write the scenes: %r" % report)
        if report.get("name") != "Lobby":
            fail("the typed name was not stored: %r" % report)
        levels = [int(v) for v in report.get("packets", "").split()]
        if len(levels) < 2:
            fail("the drag sent too few level packets: %r" % levels)
        if levels != sorted(levels):
            fail("the levels did not rise with the drag: %r" % levels)
        if levels[-1] != 255 or report.get("level") != "255":
            fail("the top of the slider is not full level: %r, stored %r" % (levels, report.get("level")))
        print("ok: name %s, %d level packets, last %d" % (report["name"], len(levels), levels[-1]))


if __name__ == "__main__":
    main()
