#!/usr/bin/env python3
"""The test harness asks the X server itself which windows there are, their
names, places and frames, which one is active and where the pointer is. These
answers must be the ones the X tools give (xdotool, xwininfo, xprop), which the
tests were written against: checked here on the real program, with and without
a window manager, while its menu, a dialog and nothing else are open."""

import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from xsession import XSession, wait_until  # noqa: E402

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED: " + what)


def tool(x, *argv):
    return subprocess.run([str(a) for a in argv], env=x.env, capture_output=True, text=True).stdout.strip()


def searched(x, name="", pid=None):
    argv = ["xdotool", "search", "--all", "--onlyvisible"] + (["--pid", pid] if pid else []) + ["--name", name]
    return tool(x, *argv).split()


def xwininfo_geometry(x, window):
    values = dict(line.strip().partition(":")[::2] for line in tool(x, "xwininfo", "-id", window).splitlines()
                  if ":" in line)
    values = {k.strip(): v.strip() for k, v in values.items()}
    return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def xprop_extents(x, window):
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", tool(x, "xprop", "-id", window, "_NET_FRAME_EXTENTS"))
    return tuple(int(v) for v in m.groups()) if m else None


def same(ours, theirs, what):
    """Our answer and the tool's, asked while the screen stays as it is: a window
    that comes or goes between the two (the splash, a tip) asks again."""
    for _ in range(50):
        try:
            before, told, after = ours(), theirs(), ours()
        except KeyError:  # the window went
            continue
        if before == after:
            check(before == told, "%s: ours %r, the tool's %r" % (what, before, told))
            return
    check(False, "%s: the screen did not keep still" % what)


def compare(x, pid, state):
    for name, by in (("", None), ("", pid), ("kestrune", pid), ("^About", None), ("KESTRUNE$", None)):
        same(lambda: x.windows(name, pid=by), lambda: searched(x, name, by),
             "%s: windows named %r of %s" % (state, name, by))
    for window in x.windows(pid=pid):
        same(lambda: x.name_of(window), lambda: tool(x, "xdotool", "getwindowname", window),
             "%s: the name of %s" % (state, window))
        same(lambda: x.geometry(window), lambda: xwininfo_geometry(x, window), "%s: the place of %s" % (state, window))
        same(lambda: x.frame_extents(window), lambda: xprop_extents(x, window), "%s: the frame of %s" % (state, window))
    same(x.active_window, lambda: tool(x, "xdotool", "getactivewindow"), "%s: the active window" % state)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    args = parser.parse_args()
    for manager in (True, False):
        with XSession(window_manager=manager) as x:
            state = "with a window manager" if manager else "without one"
            env = {"KESTRUNE_CONFIG_DIR": x.tmp, "HOME": x.tmp, "XDG_RUNTIME_DIR": x.tmp,
                   "KESTRUNE_SERVER": os.path.join(x.tmp, "no-server")}
            program = x.start([args.kestrune], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            main_window = x.wait_window(" - Kestrune$", 30, pid=program.pid)
            check(main_window, "%s: the main window shows" % state)
            if not main_window:
                continue
            # Without a server the program says it could not connect: that box, then the menu, then About. The
            # box comes a moment after the main window: the looks compared wait for it, or they would race it.
            check(x.wait_window("^Kestrune$", 30, pid=program.pid), "%s: the box about the server shows" % state)
            x.wait_still(main_window)
            compare(x, program.pid, state + ", at the start")
            for keys, what in ((["Return"], "the box closed"), (["alt+f"], "the File menu open"),
                               (["Escape", "Escape", "alt+h", "a"], "About open")):
                before = x.windows(pid=program.pid)
                for k in keys:
                    x.key(k)
                wait_until(lambda: x.windows(pid=program.pid) != before, 5)
                x.wait_still(main_window)
                compare(x, program.pid, "%s, %s" % (state, what))
            x.move_mouse(101, 123)
            check(tool(x, "xdotool", "getmouselocation").startswith("x:101 y:123 "), "%s: the pointer moved" % state)
            check(x.mouse_location() == (101, 123), "%s: the pointer is where it went" % state)
            program.kill()
            program.wait()
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
