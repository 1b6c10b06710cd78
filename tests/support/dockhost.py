"""What the real-input tests of docking hosts share: the host's reports of
where each bar is, and a drag with the real mouse.

A docking host prints "ready" once, then after every change one line
"bar NAME DOCKBAR LEFT TOP RIGHT BOTTOM" per bar and "end".
"""

import subprocess
import time

from xsession import LineReader

TOP, LEFT, RIGHT, BOTTOM, FLOAT = 59419, 59420, 59421, 59422, 59423


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Host:
    def __init__(self, x, path):
        self.x = x
        self.process = x.start([path], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        self.bars = {}
        # Each report's changes, in order, for a failure to show how the bars got where they are.
        self.history = []
        check(self.reader.line(10) == "ready", "the host starts")
        self.read_state()

    def read_state(self, timeout=10):
        """The next report: {name: (dock bar, (left, top, right, bottom))}; None when none comes."""
        bars = {}
        end = time.monotonic() + timeout
        while True:
            line = self.reader.line(max(0.1, end - time.monotonic()))
            if line is None:
                return None
            if line == "end":
                moved = {name: place for name, place in bars.items() if self.bars.get(name) != place}
                if moved:
                    self.history.append(moved)
                self.bars = bars
                return bars
            parts = line.split()
            if parts and parts[0] == "bar":
                bars[parts[1]] = (int(parts[2]), tuple(int(v) for v in parts[3:7]))

    def settle(self, quiet=0.6):
        """Takes reports until none has come for a while: the window manager has placed new frames."""
        while self.read_state(quiet) is not None:
            pass
        return self.bars

    def reaches(self, predicate, timeout):
        """True when a report that satisfies predicate comes within the time."""
        end = time.monotonic() + timeout
        while not predicate(self.bars):
            left = end - time.monotonic()
            if left <= 0 or self.read_state(left) is None:
                return False
        return True

    def wait_for(self, predicate, what, timeout=20):
        end = time.monotonic() + timeout
        while not predicate(self.bars):
            left = end - time.monotonic()
            check(left > 0 and self.read_state(left) is not None,
                  "%s: %r; the last changes: %r" % (what, self.bars, self.history[-6:]))
        return self.bars


def drag(x, start, end, keys=()):
    """A drag with the left button, slowly enough for every step to be seen, with keys held."""
    # The press lands on the gripper only once the bar is drawn there and keeps still (a frame the
    # window manager is still placing, or a bar still being laid out, would move from under it); the
    # pointer's move is taken by the server before the press that follows it.
    check(x.wait_still((start[0] - 8, start[1] - 8, 16, 16), 20) is not None,
          "the bar under %r keeps still for the press" % (start,))
    x.move_mouse(*start)
    for k in keys:
        x.xdo("keydown", k)
    x.xdo("mousedown", 1)
    # A hand's pace: the press, then the steps of the drag one by one.
    time.sleep(0.3)
    steps = 12
    for i in range(1, steps + 1):
        x.move_mouse(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        time.sleep(0.04)
    time.sleep(0.1)
    x.xdo("mouseup", 1)
    for k in keys:
        x.xdo("keyup", k)
