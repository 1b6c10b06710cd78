#!/usr/bin/env python3
"""The wheel and the keys over the print preview, turned and pressed through
XTEST (xdotool's wheel buttons and keys) under a virtual X display and a
window manager, as a person's hand does.

    preview_real_input.py HOST [SHOTS]

The host previews three pages, page n with n black squares. While the whole
sheet shows, a notch down shows the next page and a notch up the one before,
over the sheet and over the buttons alike; nothing lies before the first page
or after the last. Zoomed in, a notch scrolls the sheet by three of its lines
(the desktop's three lines a notch) and keeps the page. End and Home show the
last and the first page; zoomed in, Ctrl+End and Ctrl+Home do, and Page Down
at the foot of a sheet goes on to the next page.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xsession import LineReader, XSession, moved, wait_until  # noqa: E402

UP, DOWN = 4, 5  # the wheel's buttons
LINES = 3        # lines a notch: the desktop's setting, which Qt reads (three by default)
SHEET_LINE = 20  # pixels a line of the zoomed sheet


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Host:
    """The host and the last state it reported: page, zoom, the sheet's area and the Print button."""

    def __init__(self, x, path):
        self.process = x.start([path], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        self.state = None
        check(self.wait_for(lambda s: True, 30), "the preview shows")

    def read(self, timeout):
        line = self.reader.line(timeout)
        if line is None or not line.startswith("state "):
            return line
        v = [int(n) for n in line.split()[1:]]
        self.state = {"page": v[0], "zoom": v[1], "sheet": tuple(v[2:6]), "print": tuple(v[6:8])}
        return line

    def wait_for(self, predicate, timeout=10):
        end = time.monotonic() + timeout
        while self.state is None or not predicate(self.state):
            left = end - time.monotonic()
            if left <= 0 or self.read(left) is None:
                return None
        return self.state

    def quiet(self, seconds=0.5):
        """The state after a while in which nothing more came."""
        while self.read(seconds) is not None:
            pass
        return self.state


def sheet_area(state):
    left, top, right, bottom = state["sheet"]
    return left, top, right - left, bottom - top


def notch(x, host, point, button, page, what):
    """A notch with the pointer at the point: the page it shows then."""
    x.move_mouse(*point)
    x.xdo("click", button)
    check(host.wait_for(lambda s: s["page"] == page, 10), "%s: page %d, not %d" % (what, host.state["page"], page))
    check(host.quiet()["page"] == page, "%s: the page stays %d" % (what, page))


def key(x, host, name, page, what):
    """A key: the page it shows then."""
    x.key(name)
    check(host.wait_for(lambda s: s["page"] == page, 10), "%s: page %d, not %d" % (what, host.state["page"], page))


def shot(x, shots, name):
    if shots:
        os.makedirs(shots, exist_ok=True)
        x.screenshot(os.path.join(shots, name + ".png"))


def run(x, path, shots):
    host = Host(x, path)
    preview = x.wait_window("^Print Preview$", 10, pid=host.process.pid)
    check(preview, "the preview is on the screen")
    x.wait_placed(preview)
    x.activate(preview)
    state = host.quiet()
    check(state["page"] == 1 and state["zoom"] == 0, "the preview opens on the whole first page: %r" % state)
    area = sheet_area(state)
    middle = (area[0] + area[2] // 2, area[1] + area[3] // 2)
    x.move_mouse(*middle)
    first = x.wait_still(area)
    shot(x, shots, "preview-page-1")
    notch(x, host, middle, DOWN, 2, "a notch down over the sheet")
    check(wait_until(lambda: x.pixels(*area) != first, 10), "the second page is drawn")
    x.wait_still(area)
    shot(x, shots, "preview-page-2")
    notch(x, host, middle, DOWN, 3, "another notch down")
    notch(x, host, middle, DOWN, 3, "a notch down on the last page")
    notch(x, host, middle, UP, 2, "a notch up")
    notch(x, host, host.state["print"], UP, 1, "a notch up over the Print button")
    notch(x, host, middle, UP, 1, "a notch up on the first page")
    check(x.wait_still(area) == first, "the first page shows as it did")
    key(x, host, "End", 3, "End")
    key(x, host, "Home", 1, "Home")

    # Zoomed in, the wheel scrolls the sheet.
    x.key("alt+i")
    check(host.wait_for(lambda s: s["zoom"] == 1, 10), "Alt+I zooms in")
    area = sheet_area(host.quiet())
    x.move_mouse(area[0] + area[2] // 2, area[1] + area[3] // 2)
    before = x.wait_still(area)
    x.xdo("click", DOWN)
    check(wait_until(lambda: x.pixels(*area) != before, 10), "a notch over the zoomed sheet moves it")
    after = x.wait_still(area)
    shift = moved(before, after, area[2])
    check(shift == (0, LINES * SHEET_LINE), "a notch scrolls the zoomed sheet three lines: %r" % (shift,))
    check(host.quiet()["page"] == 1, "and keeps the page")
    shot(x, shots, "preview-zoomed-scrolled")
    key(x, host, "ctrl+End", 3, "Ctrl+End, zoomed in")
    key(x, host, "ctrl+Home", 1, "Ctrl+Home, zoomed in")
    x.key("End")
    key(x, host, "Next", 2, "Page Down at the foot of the sheet")

    x.key("Escape")
    check(wait_until(lambda: host.read(1) == "end", 10), "Escape closes the preview")
    check(host.process.wait(10) == 0, "the host ends")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    with XSession(window_manager=True) as x:
        try:
            run(x, sys.argv[1], shots)
        except Failure as e:
            shot(x, shots, "failed-preview")
            print("FAILED preview: %s" % e)
            return 1
    print("passed preview")
    return 0


if __name__ == "__main__":
    sys.exit(main())
