#!/usr/bin/env python3
"""The menu bar driven by real keys and the real mouse (XTEST, through xdotool)
under a virtual X display and a window manager, as a person would use it.

    menubar_real_input.py HOST

Alt+F opens "File" and N runs "New"; F10, Right and Down open "Edit", and
Down and Enter run "Undo"; a click on "Help" opens it, and Down and Enter run
"About"; each command arrives exactly once.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xsession import LineReader, XSession  # noqa: E402

NEW, UNDO, ABOUT = 200, 211, 230


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def commands(reader, wait):
    """The commands reported within the time given."""
    seen = []
    end = time.monotonic() + wait
    while True:
        line = reader.line(max(0.05, end - time.monotonic()))
        if line is None:
            return seen
        if line.startswith("command "):
            seen.append(int(line.split()[1]))


def main():
    host = sys.argv[1]
    with XSession() as x:
        process = x.start([host], stdout=subprocess.PIPE)
        reader = LineReader(process.stdout)
        items = {}
        while True:
            line = reader.line(15)
            check(line is not None, "the host starts")
            if line == "ready":
                break
            parts = line.split()
            if parts[0] == "item":
                items[int(parts[1])] = tuple(int(v) for v in parts[2:6])
        check(len(items) == 3, "the bar has File, Edit and Help")
        window = x.wait_window("Menu bar sample", 10)
        check(window, "the frame is shown")
        x.activate(window)
        time.sleep(0.5)

        x.key("alt+f")
        time.sleep(0.5)
        x.key("n")
        check(commands(reader, 2.0) == [NEW], "Alt+F then N runs New once")

        x.key("F10")
        time.sleep(0.2)
        x.key("Right")
        x.key("Down")
        time.sleep(0.5)
        x.key("Down")
        x.key("Return")
        check(commands(reader, 2.0) == [UNDO], "F10, Right, Down, Down, Enter runs Undo once")

        left, top, right, bottom = items[2]
        x.click((left + right) // 2, (top + bottom) // 2)
        time.sleep(0.5)
        x.key("Down")
        x.key("Return")
        check(commands(reader, 2.0) == [ABOUT], "a click on Help, Down and Enter run About once")
        x.key("alt+F4")
    print("menu bar driven by real keys and mouse: ok")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAILED: " + str(failure))
        sys.exit(1)
