#!/usr/bin/env python3
"""The temporary port filter dialog's Create default files in the real program, under a virtual X
display with a window manager, driven by real key and mouse events (XTEST, through xdotool).

    filter_defaults_input.py --kestrune PATH --sim PATH --project-tool PATH [--shots DIR]

A project holds a bridge whose firmware takes temporary filters. A right click on it in the device
tree and Pass Fillter in its menu open the dialog; Alt+C (Create default files) writes the four
default filter files where the port's Browse opens (the program's folder, the port's field being
empty) and one box names them and that folder. The files are there, and the box shows its text
whole: no line reaches the box's right edge. With a folder in the place of one of the files, a
second press writes the others and the box names the one it could not write, and why.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from real_input import check, grab, new_window, shot, run_one  # noqa: E402
from xsession import wait_until  # noqa: E402
from editors_input import TREE_PANEL, WINDOW, at, tool, start as editors_start  # noqa: E402

FILES = ["PassVarnet2TranslateD1.kpf", "TranslateVarnet2BlockD1.kpf", "PassVarnet2TranslateD1Ex5C.kpf",
         "BlockMostD1TranslateD2.kpf"]
DIALOG = "Dynamic Port Transmission Filter Setting"


def start(args, x, project):
    return editors_start(args, x, project, "bridge")


def text_reaches_edge(x, box):
    """Whether dark ink (text) lies in the box's last columns inside its frame, where a cut line would end."""
    gx, gy, width, height = x.geometry(box)
    rows = grab(x, gx + width - 12, gy, 10, height)
    return any(max(p) < 90 for row in rows for p in row)


def run(args, x):
    project = os.path.join(x.tmp, "bridge.qnp")
    tool(args, "bridge", project)
    # The program's own folder: where the files go while the port's field names none.
    # A deep folder, as a customer's site has, for a line longer than the box's usual width.
    site = os.path.join(x.tmp, "Customer sites", "Harbour View Apartments Block C", "Commissioning December 2026")
    os.makedirs(site)
    os.chdir(site)
    program = start(args, x, project)
    told = program.told

    before = program.windows()
    x.click(*at(x, program, TREE_PANEL), button=3)
    menu = new_window(x, program, before, 10)
    check(menu, "a right click on the bridge opens its menu")
    x.wait_still(menu)
    shot(args, x, "filter-defaults-menu")
    x.key("Up", "Return")  # the menu's last command
    found = wait_until(lambda: [w for w in program.windows() if x.name_of(w) == DIALOG], 10)
    check(found, "Pass Fillter opens the temporary filter dialog")
    dialog = found[0]
    check(x.wait_active(dialog), "the dialog has the keyboard")
    x.wait_still(dialog)
    shot(args, x, "filter-defaults-dialog")

    since = len(told.messages)
    before = program.windows()
    x.key("alt+c")
    box = wait_until(lambda: [w for w in program.windows() if w not in before and x.name_of(w) == "Kestrune"], 10)
    check(box, "Create default files: a box tells what it did")
    box = box[0]
    x.wait_still(box)
    shot(args, x, "filter-defaults-box")
    folder = os.path.realpath(site)
    said = "The default filter files were written to %s: | %s" % (folder, " | ".join(FILES))
    check(wait_until(lambda: told.messages[since:] == [said], 5),
          "the box names the files and their folder: %r" % told.messages[since:])
    for name in FILES:
        path = os.path.join(folder, name)
        check(os.path.isfile(path) and os.path.getsize(path) > 0, "%s is written where the box says" % name)
    check(not text_reaches_edge(x, box), "the box shows its lines whole, none running to its edge")
    x.activate(box)
    x.key("Return")
    check(wait_until(lambda: box not in program.windows(), 10), "the box closes")
    check(dialog in program.windows() and x.wait_active(dialog, 10), "the dialog stays, with the keyboard")

    # A folder in the place of one file: the others are written again, and the box names that one and why.
    blocked = os.path.join(folder, FILES[3])
    os.remove(blocked)
    os.mkdir(blocked)
    since = len(told.messages)
    before = program.windows()
    x.key("alt+c")
    box = wait_until(lambda: [w for w in program.windows() if w not in before and x.name_of(w) == "Kestrune"], 10)
    check(box, "Create default files again: a box tells what it did")
    box = box[0]
    x.wait_still(box)
    shot(args, x, "filter-defaults-box-failed")
    written = "The default filter files were written to %s: | %s |  | " % (folder, " | ".join(FILES[:3]))
    failed = "These default filter files could not be written to %s: | %s: " % (folder, FILES[3])
    check(wait_until(lambda: len(told.messages) > since, 5), "the box's text is told")
    said = told.messages[since]
    check(said.startswith(written + failed) and len(said) > len(written + failed) and " | " not in said[len(written):][
        len(failed):], "the box names the written files, the one that failed and why: %r" % said)
    check(os.path.isdir(blocked), "the folder in the file's place is left as it was")
    check(not text_reaches_edge(x, box), "the box shows its lines whole, none running to its edge")
    x.activate(box)
    x.key("Return")
    check(wait_until(lambda: box not in program.windows(), 10), "the box closes")
    check(dialog in program.windows() and x.wait_active(dialog, 10), "the dialog stays, with the keyboard")
    x.key("Escape")
    check(wait_until(lambda: dialog not in program.windows(), 10), "Escape closes the dialog")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--project-tool", required=True)
    return run_one(parser, "filter-defaults", run)


if __name__ == "__main__":
    sys.exit(main())
