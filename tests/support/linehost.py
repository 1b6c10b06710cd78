"""A test host program that reports its state on stdout, one line a fact,
and says "ready" once it has shown itself. Subclasses read each line in
take() and describe their state for failure messages in state().
"""

import subprocess
import time

from xsession import LineReader


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class LineHost:
    def __init__(self, x, path):
        self.process = x.start([path], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        line = self.reader.line(15)
        while line is not None and line != "ready":
            self.take(line)
            line = self.reader.line(15)
        check(line == "ready", "the host starts")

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
                self.take(line)

    def wait(self, predicate, what, timeout=10):
        """Takes reports until the predicate holds; fails after the time."""
        end = time.monotonic() + timeout
        while not predicate():
            left = end - time.monotonic()
            check(left > 0, "%s (%s)" % (what, self.state()))
            line = self.reader.line(left)
            if line is not None:
                self.take(line)
        return True
