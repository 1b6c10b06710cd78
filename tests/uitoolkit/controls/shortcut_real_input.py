#!/usr/bin/env python3
"""A keyboard shortcut assigned in the shortcut sheet with the real keyboard
and mouse (XTEST, through xdotool) under a virtual X display, as a person
would: it runs its command at once, shows in the menu, is still there after
a restart, and is gone after "Reset All" (and after the next restart).

    shortcut_real_input.py HOST
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xsession import LineReader, XSession, stop_process, wait_until  # noqa: E402


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Host:
    def __init__(self, x, path, profile):
        self.x = x
        self.process = x.start([path, profile], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        check(self.reader.line(15) == "ready", "the host starts")
        self.window = x.wait_window("^Shortcut Host$", 10, pid=self.process.pid)
        check(self.window, "the host's frame is on the screen")
        x.activate(self.window)
        time.sleep(0.3)

    def expect(self, wanted, timeout=5.0):
        """Lines until one equals `wanted` (True), or none comes in time (False)."""
        end = time.monotonic() + timeout
        while True:
            line = self.reader.line(max(0.05, end - time.monotonic()))
            if line is None:
                return False
            if line == wanted:
                return True

    def controls(self, page, timeout=10.0):
        """The sheet's report for a page: {name: (left, top, right, bottom)}."""
        check(self.expect("page %d" % page, timeout), "the sheet shows page %d" % page)
        found = {}
        while True:
            line = self.reader.line(5)
            check(line is not None, "the sheet reports its controls")
            if line == "end":
                return found
            parts = line.split()
            found[parts[1]] = tuple(int(v) for v in parts[2:6])

    def click(self, rect):
        self.x.click((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)
        time.sleep(0.2)

    def quit(self):
        self.x.key("ctrl+q")
        check(self.expect("stored", 10), "the host stores its shortcuts as it closes")
        check(stop_process(self.process, timeout=10) is not None, "the host ends")


def main():
    host_path = sys.argv[1]
    profile = tempfile.mkdtemp(prefix="kestrune-shortcuts-")
    with XSession() as x:
        # First run: nothing is stored; Ctrl+Shift+K does nothing yet.
        host = Host(x, host_path, profile)
        x.key("ctrl+shift+k")
        check(not host.expect("command count", 1.0), "Ctrl+Shift+K runs nothing before it is assigned")
        x.key("F2")
        host.controls(0)
        # The size grip in the sheet's corner, beneath the buttons, still takes the mouse:
        # dragged 60 by 40 pixels, it makes the sheet that much larger.
        sheet = x.wait_window("^Manage Keyboard Shortcuts$", 10, pid=host.process.pid)
        check(sheet, "the sheet is on the screen")
        left, top, width, height = x.geometry(sheet)
        x.drag(left + width - 3, top + height - 3, left + width + 57, top + height + 37)
        grown = (width + 60, height + 40)
        check(wait_until(lambda: x.geometry(sheet)[2:] == grown, 5), "the grip makes the sheet larger: %s, not %s"
              % (x.geometry(sheet)[2:], grown))
        x.key("ctrl+Tab")
        page = host.controls(1)
        # "Count" is the last command of "[All Commands]".
        host.click(page["commands"])
        x.key("End")
        host.click(page["keyedit"])
        x.key("ctrl+shift+k")
        time.sleep(0.2)
        host.click(page["assign"])
        host.click(page["ok"])
        check(host.expect("sheet closed ok"), "OK closes the sheet")
        time.sleep(0.3)
        x.key("ctrl+shift+k")
        check(host.expect("command count"), "the new shortcut runs its command at once")
        check(host.expect("menu &Count TAB Shift+Ctrl+K"), "the menu shows the shortcut after the item text")
        host.quit()

        # Second run: the shortcut survived the restart; Reset All takes it away.
        host = Host(x, host_path, profile)
        x.key("ctrl+shift+k")
        check(host.expect("command count"), "the shortcut works after a restart")
        x.key("F2")
        host.controls(0)
        sheet = x.wait_window("^Manage Keyboard Shortcuts$", 10, pid=host.process.pid)
        check(sheet and wait_until(lambda: x.geometry(sheet)[2:] == grown, 5),
              "the sheet opens again at the size it was left at")
        x.key("ctrl+Tab")
        page = host.controls(1)
        host.click(page["resetall"])
        host.click(page["ok"])
        check(host.expect("sheet closed ok"), "OK closes the sheet after Reset All")
        time.sleep(0.3)
        x.key("ctrl+shift+k")
        check(not host.expect("command count", 1.0), "Reset All removed the shortcut")
        host.quit()

        # Third run: the defaults again.
        host = Host(x, host_path, profile)
        x.key("ctrl+shift+k")
        check(not host.expect("command count", 1.0), "after a restart the defaults hold")
        host.quit()
    print("shortcut assigned, used, kept and reset with real input")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAILED: %s" % failure)
        sys.exit(1)
