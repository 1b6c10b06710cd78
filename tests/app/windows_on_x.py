#!/usr/bin/env python3
"""Every dialog, sheet and page of the program under a virtual X display with
a window manager: the picture the X server shows of each window must be the
window as the program drew it. One display, one run of the gallery program
(app_window_gallery), which opens the windows one after the other.

    windows_on_x.py --gallery PATH --out DIR [--pictures]
    windows_on_x.py --gallery PATH --out DIR --modal

Prints how many windows were compared; names every window that differs (its
two pictures are left in DIR). With --modal the same windows open in front of
a frame like the main window, and each modal one is checked with real input
instead: clicks on the frame, its tree and its floating bars change nothing,
and a key reaches the modal window. Pictures of the screen taken while the
first window, and each of the first windows that fail, are checked are left
in DIR.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import XSession  # noqa: E402

# Fewer than this many windows means the gallery lost some on the way.
AT_LEAST = 140
AT_LEAST_MODAL = 50


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gallery", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--pictures", action="store_true", help="also keep the X server's picture of every window")
    parser.add_argument("--modal", action="store_true", help="check that every modal window blocks the frame behind")
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    if args.modal:
        return modal(args)
    command = [args.gallery, args.out]
    if args.pictures:
        pictures = os.path.join(args.out, "screen")
        os.makedirs(pictures)
        command.append(pictures)
    # The largest sheets are taller than the tests' usual screen.
    with XSession(window_manager=True, size="1600x1200") as x:
        # Away from every window, so that no tool tip covers one.
        x.move_mouse(0, 0)
        run = subprocess.run(command, env=dict(x.env, HOME=x.tmp, XDG_RUNTIME_DIR=x.tmp), capture_output=True,
                             text=True, timeout=300)
    sys.stdout.write("".join(line + "\n" for line in run.stdout.splitlines() if not line.startswith("same ")))
    if run.returncode == 77:
        print("skipped: " + run.stderr.strip())
        return 77
    m = re.search(r"^compared (\d+) windows, (\d+) differ$", run.stdout, re.M)
    if not m:
        print("the gallery did not finish (status %d):\n%s" % (run.returncode, run.stderr[-2000:]))
        return 1
    compared, differ = int(m.group(1)), int(m.group(2))
    if compared < AT_LEAST:
        print("only %d windows were compared, at least %d are expected" % (compared, AT_LEAST))
        return 1
    if differ or run.returncode != 0:
        print("the pictures of the windows that differ are in " + args.out)
        return 1
    return 0


def modal(args):
    with XSession(window_manager=True, size="1600x1200") as x:
        run = subprocess.run([args.gallery, "--modal", args.out], env=dict(x.env, HOME=x.tmp, XDG_RUNTIME_DIR=x.tmp),
                             capture_output=True, text=True, timeout=280)
    sys.stdout.write(run.stdout)
    if run.returncode == 77:
        print("skipped: " + run.stderr.strip())
        return 77
    m = re.search(r"^checked (\d+) modal windows, (\d+) not modal$", run.stdout, re.M)
    if not m:
        print("the gallery did not finish (status %d):\n%s" % (run.returncode, run.stderr[-2000:]))
        return 1
    checked, failing = int(m.group(1)), int(m.group(2))
    if checked < AT_LEAST_MODAL:
        print("only %d modal windows were checked, at least %d are expected" % (checked, AT_LEAST_MODAL))
        return 1
    return 1 if failing or run.returncode != 0 else 0


if __name__ == "__main__":
    sys.exit(main())
