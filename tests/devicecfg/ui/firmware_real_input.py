#!/usr/bin/env python3
"""A single-device firmware update driven with the real mouse and keyboard
(XTEST, through xdotool) under a virtual X display: the host's "Firmware"
button opens "Update Device Firmware", the file's path is typed into the
"Filename" edit, Enter confirms, and the simulated device receives the image.

    firmware_real_input.py HOST
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from linehost import Failure, LineHost, check  # noqa: E402
from xsession import XSession, stop_process  # noqa: E402


class Host(LineHost):
    def __init__(self, x, path):
        self.file = None
        self.queued = None
        self.slot = None
        LineHost.__init__(self, x, path)

    def take(self, line):
        parts = line.split()
        if not parts:
            return
        if parts[0] == "file":
            self.file = parts[1]
        elif parts[0] == "queued":
            self.queued = parts[1] == "1"
        elif parts[0] == "slot":
            self.slot = (int(parts[1]), parts[2] == "1")

    def state(self):
        return "queued %r, slot %r" % (self.queued, self.slot)


def main():
    host_path = sys.argv[1]
    with XSession() as x:
        host = Host(x, host_path)
        check(host.file, "the host names its firmware file")
        dialog = host.open_by_button(x, "Firmware Host", "Update Device Firmware")
        x.activate(dialog)
        time.sleep(0.3)
        # Alt+F is the "Filename" edit's mnemonic; the path is typed there.
        x.key("alt+f")
        time.sleep(0.2)
        x.type_text(host.file)
        time.sleep(0.2)
        x.key("Return")
        host.wait(lambda: host.queued is not None, "the dialog closes", 20)
        check(host.queued, "the firmware write is queued")
        host.wait(lambda: host.slot is not None and host.slot[0] > 0, "the device receives the image", 30)
        check(host.slot == (352, True), "the device holds the header and the file's bytes: %r" % (host.slot,))
        stop_process(host.process)
    print("ok")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAILED: %s" % failure)
        sys.exit(1)
