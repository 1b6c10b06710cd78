#!/usr/bin/env python3
"""The gallery's table of mouse and keyboard cases, under a virtual X display
with a window manager (openbox): the host drives itself with real X input
(XTEST) and prints a line per case and how many held.

    gallery_table.py HOST [SHOTS]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xsession import SKIP, XSession  # noqa: E402


def main():
    host = sys.argv[1]
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    args = [host]
    if shots:
        os.makedirs(shots, exist_ok=True)
        args.append(shots)
    with XSession() as x:
        p = x.start(args, env={"HOME": x.tmp, "XDG_RUNTIME_DIR": x.tmp})
        try:
            code = p.wait(200)
        except subprocess.TimeoutExpired:
            p.kill()
            print("the gallery did not finish")
            return 1
    return SKIP if code == SKIP else code


if __name__ == "__main__":
    sys.exit(main())
