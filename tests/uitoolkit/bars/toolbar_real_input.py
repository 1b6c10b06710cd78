#!/usr/bin/env python3
"""Toolbar buttons pressed with the real mouse (XTEST, through xdotool) under a
virtual X display and a window manager, as a person would press them.

    toolbar_real_input.py HOST

The host frame has "Main" and "Panel" docked at the top and "Controls" at the
left; "Panel" does not fit and hides its last buttons behind the chevron. It
reports where its buttons are ("button ID X Y", "chevron X Y", "popup ID X Y"
for the buttons in the chevron's popup) and every command that reaches the
frame ("command ID").
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xsession import LineReader, XSession  # noqa: E402


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Host:
    def __init__(self, x, path):
        self.process = x.start([path, "input"], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        self.commands = []
        self.buttons, self.chevron, self.popup = {}, None, {}
        check(self.reader.line(15) == "ready", "the host starts")
        check(self.read_report(), "the host reports its buttons")

    def read_report(self, timeout=5):
        """Reads lines up to the next "end"; True when a report came."""
        buttons, chevron, popup = {}, None, {}
        end = time.monotonic() + timeout
        while True:
            line = self.reader.line(max(0.1, end - time.monotonic()))
            if line is None:
                return False
            parts = line.split()
            if parts[0] == "command":
                self.commands.append(int(parts[1]))
            elif parts[0] == "button":
                buttons[int(parts[1])] = (int(parts[2]), int(parts[3]))
            elif parts[0] == "chevron":
                chevron = (int(parts[1]), int(parts[2]))
            elif parts[0] == "popup":
                popup[int(parts[1])] = (int(parts[2]), int(parts[3]))
            elif parts[0] == "end":
                self.buttons, self.chevron, self.popup = buttons, chevron, popup
                return True

    def wait(self, predicate, what, timeout=8):
        end = time.monotonic() + timeout
        while not predicate():
            check(time.monotonic() < end, what)
            self.read_report(max(0.1, end - time.monotonic()))


def main():
    host_path = sys.argv[1]
    with XSession() as x:
        host = Host(x, host_path)
        x.wait_window("Toolbars", pid=host.process.pid)
        time.sleep(0.5)
        # The window manager places the frame: the next reports tell where things are now.
        time.sleep(0.5)
        host.read_report()
        host.read_report()
        check(57601 in host.buttons, "the Main toolbar shows Open: %r" % host.buttons)

        # A plain click on "Open" runs its command.
        x.click(*host.buttons[57601])
        host.wait(lambda: 57601 in host.commands, "a click on Open runs 57601: %r" % host.commands)

        # "Panel" is cut: its last button is hidden, the chevron is shown.
        check(32805 not in host.buttons, "Panel's last button is hidden")
        check(host.chevron is not None, "the chevron is shown")
        x.click(*host.chevron)
        host.wait(lambda: host.popup, "the chevron opens the popup")
        shown = sorted(host.popup)
        check(32805 in shown, "the popup shows the hidden buttons: %r" % shown)
        check(not set(shown) & set(host.buttons), "the popup shows only hidden buttons: %r" % shown)

        # A click in the popup closes it, then runs the command.
        x.click(*host.popup[32805])
        host.wait(lambda: 32805 in host.commands, "a click in the popup runs 32805: %r" % host.commands)
        host.wait(lambda: not host.popup, "the popup closes")
        print("ok: commands %r" % host.commands)


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAILED: %s" % failure)
        sys.exit(1)
