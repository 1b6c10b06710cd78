#!/usr/bin/env python3
"""A toolbar's tips and prompts and the bars menu, driven by the real mouse and
keys (XTEST, through xdotool) under a virtual X display and a window manager.

    toolbar_tips_real_input.py HOST [SHOTS]

The mouse rests on "Open": the status bar shows its prompt and the tip its
name. A right click on the "Main" toolbar opens the bars menu; choosing
"Controls" hides that toolbar, and the same again shows it.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xsession import LineReader, XSession  # noqa: E402

CONTROLS = 59398


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Host:
    """The toolbar host in its "input" mode, and what it last reported."""

    def __init__(self, x, path):
        self.process = x.start([path, "input"], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        self.buttons, self.status, self.tip, self.bars, self.commands = {}, "", None, {}, []
        check(self.reader.line(15) == "ready", "the host starts")
        check(self.read_report(), "the host reports its buttons")

    def read_report(self, timeout=5):
        buttons, status, tip, bars = {}, "", None, {}
        end = time.monotonic() + timeout
        while True:
            line = self.reader.line(max(0.1, end - time.monotonic()))
            if line is None:
                return False
            kind, _, rest = line.partition(" ")
            if kind == "command":
                self.commands.append(int(rest))
            elif kind == "button":
                parts = rest.split()
                buttons[int(parts[0])] = (int(parts[1]), int(parts[2]))
            elif kind == "status":
                status = rest
            elif kind == "tip":
                tip = rest
            elif kind == "bar":
                parts = rest.split()
                bars[int(parts[0])] = parts[1] == "1"
            elif kind == "end":
                self.buttons, self.status, self.tip, self.bars = buttons, status, tip, bars
                return True

    def wait(self, predicate, what, timeout=8):
        end = time.monotonic() + timeout
        while not predicate():
            check(time.monotonic() < end, "%s (status %r, tip %r, bars %r)" % (what, self.status, self.tip, self.bars))
            self.read_report(max(0.1, end - time.monotonic()))


def shot(x, shots, name):
    if shots:
        os.makedirs(shots, exist_ok=True)
        x.screenshot(os.path.join(shots, name + ".png"))


def run(path, shots):
    with XSession() as x:
        host = Host(x, path)
        frame = x.wait_window("Toolbars", pid=host.process.pid)
        check(frame, "the frame is on the screen")
        x.activate(frame)
        time.sleep(0.5)
        host.read_report()
        host.read_report()
        check(57601 in host.buttons, "the Main toolbar shows Open: %r" % host.buttons)

        # The mouse comes to rest on "Open".
        ox, oy = host.buttons[57601]
        x.move_mouse(ox - 3, oy - 3)
        x.move_mouse(ox, oy)
        host.wait(lambda: host.status == "Open a project", "the status bar shows Open's prompt")
        host.wait(lambda: host.tip == "Open", "the tip shows Open's name")
        shot(x, shots, "toolbar-tip-open")

        # Off the toolbars, in the frame's empty client area, the prompt goes back to idle.
        gx, gy, gw, gh = x.geometry(frame)
        x.move_mouse(gx + gw - 20, gy + gh // 2)
        host.wait(lambda: host.status == "Ready", "the idle prompt comes back")
        host.wait(lambda: host.tip is None, "the tip goes")

        # A right click on "Main" opens the bars menu; the first item is "Controls".
        for shown in (False, True):
            before = x.windows(pid=host.process.pid)
            x.click(ox, oy, button=3)
            end = time.monotonic() + 8
            menu = None
            while menu is None and time.monotonic() < end:
                new = [w for w in x.windows(pid=host.process.pid) if w not in before]
                menu = new[0] if new else None
                time.sleep(0.1)
            check(menu, "a right click on the toolbar opens the bars menu")
            time.sleep(0.3)
            if not shown:
                shot(x, shots, "toolbar-bars-menu")
            x.key("Down")
            time.sleep(0.2)
            x.key("Return")
            host.wait(lambda: host.bars.get(CONTROLS) == shown,
                      "choosing Controls %s it" % ("shows" if shown else "hides"))
            check(host.bars.get(59392) is not False, "Main stays: %r" % host.bars)
        shot(x, shots, "toolbar-bars-back")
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
