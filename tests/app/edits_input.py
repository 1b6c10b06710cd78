#!/usr/bin/env python3
"""Edits made in the content editors are never replaced unasked: the real program under a virtual X
display with a window manager, driven by real key and mouse events (XTEST, through xdotool), against
the simulated network with its state folder.

    edits_input.py --kestrune PATH --sim PATH --project-tool PATH [--shots DIR]

The program opens the editors' project (a touch panel and an IR device) and loads all files of the
panel from it. A scene's first channel is moved in the DMX scene editor and OK stores it; Device >
Load All Files from Device then asks first, naming the scene file, and No keeps the moved level: the
project saved afterwards holds it while the panel's stored file is as it was. The same for an IR
component renamed on the IR device: Load All names the IR database that holds the components, and No
keeps the name.
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from commands_input import Status, boxes, menu  # noqa: E402
from editors_input import (SLIDER1, WINDOW, at, click_changes, file_bytes, grid_cell, open_scene_editor,  # noqa: E402
                           save, scene_levels, select_panel, tool)
from real_input import Program, check, shot, run_one  # noqa: E402
from xsession import LineReader, wait_until  # noqa: E402

IR_COMPONENT_X = 400  # the IR components grid's Component column
SCENES = "SCENE001SCN_"
DATABASE = "default.qds"  # the IR device's database: its components, models and codes


class Network:
    """The simulated devices behind the server's socket, keeping what they store in a state folder."""

    def __init__(self, x, args, socket):
        self.state = os.path.join(x.tmp, "network")
        # The content a new network starts with is made beside the simulator at build time.
        seed = os.path.join(os.path.dirname(os.path.abspath(args.sim)), "content")
        check(os.path.isdir(seed), "the simulated network's content is at %s" % seed)
        self.process = x.start_devices([args.sim, "--server", socket, "--state", self.state, "--seed", seed, "--fresh",
                                "--quiet"], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        check(self.reader.line(10) == socket, "the simulated network serves at its socket")

    def stored(self, device, name):
        """A flash file as the device keeps it in the state folder."""
        with open(os.path.join(self.state, device, "files", name), "rb") as f:
            return f.read()


def start(args, x, project):
    program = Program(x, args, env={"KESTRUNE_DEBUG": "1"},
                      profile={"Options": {"ReloadProjectOnStart": 1}, "Recent File List": {"File1": project}})
    program.status = Status(program)
    check(program.wait_title(r"^editors(\.qnp)? - Kestrune$"), "the project opens: %r" % program.title())
    x.xdo("windowsize", "--sync", program.window, WINDOW[2], WINDOW[3])
    x.xdo("windowmove", "--sync", program.window, WINDOW[0], WINDOW[1])
    x.wait_placed(program.window)
    x.activate(program.window)
    x.wait_still(program.window)
    return program


def load_all(args, x, program, answer_key, names, what):
    """Device > Load All Files from Device for the selected device: it must ask first, naming each of the
    names, and is answered with answer_key. Waits until the loads end."""
    said_from = len(program.status.messages)
    told = program.status.mark()
    before = [program.window]
    menu(x, program, "d", "l")
    found = wait_until(lambda: boxes(x, program, before), 10)
    check(found, "%s: Load All asks first" % what)
    x.wait_still(found[0])
    shot(args, x, "edits-" + what.replace(" ", "-"))
    for name in names:
        check(wait_until(lambda: any(name in m for m in program.status.messages[said_from:]), 5, 0.1),
              "%s: the question names %s: %r" % (what, name, program.status.messages[said_from:]))
    x.activate(found[0])
    check(x.wait_active(found[0], 10), "the question has the keyboard")
    x.key(answer_key)
    check(wait_until(lambda: found[0] not in x.windows(pid=program.process.pid), 10), "the question closes")
    said_from = len(program.status.messages)
    program.status.wait_done(told, what + ": the files are loaded", 120)
    # Nothing more is asked while the files arrive.
    check(not boxes(x, program, before), "%s: nothing else asks: %r" % (what, program.status.messages[said_from:]))
    return told


def select_ir_components(x, program):
    select_panel(x, program)
    view = x.pixels(*WINDOW)
    # The IR device below the (closed) panel, opened, its second item: Components.
    x.key("Down", "KP_Add", "Down", "Down")
    check(wait_until(lambda: x.pixels(*WINDOW) != view, 10), "the IR device's components show")
    x.wait_still(program.window)


def run(args, x):
    socket = os.path.join(x.tmp, "server.sock")
    network = Network(x, args, socket)
    project = os.path.join(x.tmp, "editors.qnp")
    tool(args, "make", project)
    program = start(args, x, project)

    # The panel's files from the panel: the project's own copies were made in the program, so the first
    # Load All asks about them; Yes takes the panel's.
    select_panel(x, program)
    load_all(args, x, program, "y", [], "first load")
    panel_scenes = network.stored("207-2", SCENES)

    # A scene's first channel moved in the scene editor, OK: the scene file changes in the project only.
    sheet = open_scene_editor(x, program)
    sx, sy, _, _ = x.geometry(sheet)
    x.drag(sx + SLIDER1[0], sy + SLIDER1[1], sx + SLIDER1[0], sy + SLIDER1[1] - 60, steps=6)
    x.wait_still(sheet)
    shot(args, x, "edits-scene-moved")
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "OK closes the scene editor")
    save(x, program, project)
    moved = scene_levels(file_bytes(args, project, SCENES), 1)
    device = scene_levels(panel_scenes, 1)
    check(moved and device and moved[1] != device[1],
          "the saved project holds the moved level: %r, the panel %r" % (moved, device))

    # Load All asks, naming the scene file; No loads the others and keeps the moved level.
    select_panel(x, program)
    told = load_all(args, x, program, "n", [SCENES], "load over the moved scene")
    check(any("Kept the changed" in line and SCENES in line for line in program.status.lines[told:]),
          "the status bar says the scene was kept: %r" % program.status.lines[told:])
    save(x, program, project)
    kept = scene_levels(file_bytes(args, project, SCENES), 1)
    check(kept == moved, "No keeps the moved level in the project: %r, moved %r" % (kept, moved))
    check(network.stored("207-2", SCENES) == panel_scenes, "the panel's scene file is as it was")

    # The IR device: its files from the device, then a component renamed in the components grid.
    select_ir_components(x, program)
    load_all(args, x, program, "y", [], "first IR load")
    ir_components = network.stored("172-1", DATABASE)
    select_ir_components(x, program)
    cell = grid_cell(x, program, 1, IR_COMPONENT_X)
    click_changes(x, cell, what="the click focuses the component's name")
    # Apart by more than the double-click time: a second click, not a double click, opens its editor.
    time.sleep(0.7)
    click_changes(x, cell, (cell[0] - 100, cell[1] - 8, 200, 16), "the second click opens the name's editor")
    x.key("ctrl+a")
    x.type_text("Den TV")
    x.key("Return")
    x.wait_still(program.window)
    shot(args, x, "edits-ir-renamed")
    load_all(args, x, program, "n", [DATABASE], "load over the renamed component")
    save(x, program, project)
    components = tool(args, "components", project).splitlines()
    check(components and components[0].startswith("Den TV|"),
          "No keeps the renamed component in the project: %r" % components)
    check(network.stored("172-1", DATABASE) == ir_components, "the IR device's components are as they were")
    shot(args, x, "edits-ir-kept")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--project-tool", required=True)
    return run_one(parser, "edits", run)


if __name__ == "__main__":
    sys.exit(main())
