#!/usr/bin/env python3
"""Files that are not projects, and projects the program cannot read, chosen in File > Open of the real
program under a virtual X display and a window manager, driven by real key events (XTEST, through
xdotool): each is refused in one box that says what it is, and the project open before stays open, as it
was.

    project_heads_input.py --kestrune PATH --sim PATH --project-tool PATH [--shots DIR]

What the user is told is read from the program's debugging output (KESTRUNE_DEBUG=1: one line per
message box); the boxes are seen on the screen as windows, and pictures of them are taken.
"""

import argparse
import os
import random
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from xsession import stop_process, wait_until  # noqa: E402
from real_input import (Program, boxes_of, check, new_window, open_menu, run_one, shot,  # noqa: E402
                        title_of_project)
from paths_input import Told  # noqa: E402

# As the debugging output gives them: the lines of a box joined by " | ".
NOT_A_PROJECT = "%s | is not a Kestrune project file | (it does not begin with a project title and version)"
NEWER = "Project file incompatible version | Version 6 or less required |  (this file is v7)"


def archive_text(text):
    return bytes([len(text)]) + text.encode("ascii")


def heads(project):
    """(file name, bytes, what the box says or a function of the box's text that decides it)."""
    with open(project, "rb") as f:
        good = f.read()
    title = "Kestrune Project File v6"
    rest = good[1 + len(title) + 4:]  # the device list and the buttons of a version-6 project
    noise = random.Random(8011)
    return [
        ("zeros.qnp", bytes(1 << 20), None),
        ("noise.qnp", bytes(noise.randrange(256) for _ in range(65536)), None),
        ("version-0.qnp", archive_text(title) + struct.pack("<i", 0) + rest, None),
        ("empty-title.qnp", archive_text("") + struct.pack("<i", 0) + rest, None),
        ("version-7.qnp", archive_text("Kestrune Project File v7") + struct.pack("<i", 7) + rest, NEWER),
        ("cut.qnp", good[:27], lambda text: text.startswith("Unexpected file format.")),
    ]


def open_file(x, program, path):
    """Ctrl+O, the path typed into the Open dialog, Enter: the dialog takes it."""
    x.activate(program.window)
    before = program.windows()
    x.key("ctrl+o")
    dialog = new_window(x, program, before, name="Open")
    check(dialog, "Ctrl+O opens the Open dialog")
    check(wait_until(lambda: x.active_window() == dialog, 10), "the Open dialog has the keyboard")
    x.type_text(path)
    x.key("Return")
    check(wait_until(lambda: dialog not in program.windows(), 10), "the Open dialog takes the path")


def run(args, x):
    project = os.path.join(x.tmp, "site.qnp")
    r = subprocess.run([args.project_tool, "page", project], capture_output=True, text=True)
    check(r.returncode == 0, "the project tool makes the project: %s" % r.stderr.strip())
    with open(project, "rb") as f:
        saved = f.read()
    # Through the server-lite choice nothing is received, so no device's sign-on changes the project.
    program = Program(x, args, connection=1, arguments=[project], env={"KESTRUNE_DEBUG": "1"})
    told = Told(program)
    check(program.wait_title(title_of_project(project)), "the project opens: %r" % program.title())
    for name, data, expected in heads(project):
        path = os.path.join(x.tmp, name)
        with open(path, "wb") as f:
            f.write(data)
        count = len(told.all())
        open_file(x, program, path)
        box = wait_until(lambda: boxes_of(x, program), 15)
        check(box, "a box shows for %s" % name)
        x.wait_still(box[0])
        shot(args, x, "heads-" + os.path.splitext(name)[0])
        check(wait_until(lambda: len(told.all()) > count, 10), "the box's text is told for %s" % name)
        text = told.all()[count]
        if expected is None:
            check(text == NOT_A_PROJECT % path, "%s is not a project: %r" % (name, text))
        elif callable(expected):
            check(expected(text) and path in text, "%s is refused as damaged, naming it: %r" % (name, text))
        else:
            check(text == expected, "%s is told as %r: %r" % (name, expected, text))
        x.activate(box[0])
        x.key("Return")
        check(wait_until(lambda: box[0] not in program.windows(), 10), "Enter closes the box")
        check(wait_until(lambda: program.windows() == [program.window], 10), "no other window is left")
        check(len(told.all()) == count + 1, "one box for %s: %r" % (name, told.all()[count:]))
        check(program.wait_title(title_of_project(project)), "the project stays open: %r" % program.title())
    # The project is as it was: saved under another name, it is the same bytes.
    copy = os.path.join(x.tmp, "copy.qnp")
    menu = open_menu(x, program, "f")
    x.key("a")
    check(wait_until(lambda: menu not in program.windows(), 10), "Save As... closes the menu")
    dialog = wait_until(lambda: [w for w in program.windows() if x.name_of(w) == "Save As"], 10)
    check(dialog, "Alt+F, A opens the Save As dialog")
    check(wait_until(lambda: x.active_window() == dialog[0], 10), "the Save As dialog has the keyboard")
    x.type_text(copy)
    x.key("Return")
    check(wait_until(lambda: os.path.exists(copy) and program.title().startswith("copy"), 10),
          "the project is saved as %s: %r" % (copy, program.title()))
    with open(copy, "rb") as f:
        check(f.read() == saved, "the project saved again is the project opened")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")
    check(len(told.all()) == len(heads(project)), "no other box: %r" % told.all())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--project-tool", required=True)
    return run_one(parser, "project-heads", run)


if __name__ == "__main__":
    sys.exit(main())
