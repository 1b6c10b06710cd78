"""A test host program that reports its state on stdout, one line a fact,
and says "ready" once it has shown itself. A host whose window opens what
is tested from one button reports it as "button L T R B". Subclasses read
each other line in take() and describe their state for failure messages in
state().
"""

import subprocess
import time

from xsession import LineReader, wait_until


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class LineHost:
    def __init__(self, x, path):
        self.button = None
        self.process = x.start([path], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        line = self.reader.line(15)
        while line is not None and line != "ready":
            self.feed(line)
            line = self.reader.line(15)
        check(line == "ready", "the host starts")

    def feed(self, line):
        parts = line.split()
        if parts and parts[0] == "button":
            self.button = tuple(int(v) for v in parts[1:5])
        else:
            self.take(line)

    def take(self, line):
        raise NotImplementedError

    def state(self):
        return ""

    def drain(self, seconds):
        """Takes the host's reports for a while."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            line = self.reader.line(max(0.05, end - time.monotonic()))
            if line is not None:
                self.feed(line)

    def wait(self, predicate, what, timeout=10):
        """Takes reports until the predicate holds; fails after the time."""
        end = time.monotonic() + timeout
        while not predicate():
            left = end - time.monotonic()
            check(left > 0, "%s (%s)" % (what, self.state()))
            line = self.reader.line(left)
            if line is not None:
                self.feed(line)
        return True

    def open_by_button(self, x, caption, title):
        """Clicks the button of the host window `caption` as a person would
        and returns the window `title` that it opens."""
        window = x.wait_window(caption, 30)
        check(window, "the host window shows")
        x.activate(window)
        # The window manager has placed the window once it stays put, and the
        # host's report of its button (a change is told within 20 ms) lies in it.
        placed = x.wait_placed(window)
        check(placed, "the host window stays in place")
        gx, gy, gw, gh = placed

        def button_inside():
            self.drain(0.05)
            b = self.button
            return b is not None and gx <= b[0] and b[2] <= gx + gw and gy <= b[1] and b[3] <= gy + gh
        check(wait_until(button_inside, 10), "the host shows its button in its window: %r in %r"
              % (self.button, placed))
        left, top, right, bottom = self.button
        x.click((left + right) // 2, (top + bottom) // 2)
        opened = x.wait_window(title, 30)
        check(opened, "%s opens" % title)
        return opened
