#!/usr/bin/env python3
"""The mouse wheel in the real program, under a virtual X display with a
window manager, turned through XTEST (xdotool's wheel buttons 4 to 7) as a
person's mouse turns it, against the simulated network.

    wheel_input.py --kestrune PATH --sim PATH --project-tool PATH [--shots DIR]

A touch panel holds a file of 8192 bytes, a page, dimmer data of 64
channels and five DMX scenes of 40 channels. The wheel over the main view
scrolls the hex dump by three rows a notch (the desktop's three lines),
before and after a click into it; the page at zoom 4 scrolls down, and
sideways with Shift and with the horizontal wheel; the dimmer grid scrolls by
three rows. With the developer's hex editor
on, the wheel scrolls the editor by three of its rows, and the panel's name
shows in it read-only on white. In the scene editor, whose scenes have more
channels than its Levels page has rows, a notch beside or below the rows, or
over a level edit or a channel number, moves the rows three channels on or
back, and the wheel tilted right three on; over the scroll slider a notch
moves them one; over a level slider the wheel moves that level and the rows
stay.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from editors_input import WINDOW, at, open_scene_editor, select_panel, show_file  # noqa: E402
from real_input import Failure, Program, check, shot, run_one  # noqa: E402
from xsession import XSession, moved, stop_process, wait_until  # noqa: E402

UP, DOWN, LEFT, RIGHT = 4, 5, 6, 7  # the wheel's buttons
LINES = 3  # lines a notch: the desktop's setting, which Qt reads (three by default)
# Inside the main view, clear of its scroll bars, in the main window's own coordinates.
VIEW = (230, 160, 880, 600)
# Inside the grid, below its heading row.
GRID_ROWS = (230, 175, 880, 580)
DUMP_ROW = 15        # pixels from one dump row to the next
PAGE_LINE = (13, 9)  # a page at zoom 4 is 1300 x 980: its line is a hundredth of that
GRID_ROW = 18        # a grid row with its line

# The scene editor's Levels page, in the sheet's own coordinates: the band of
# the 24 channel rows (numbers, sliders and level edits, the focus traps
# beside them left out), its line of channel numbers, and where the pointer
# goes: beside the rows on their left, below the scroll slider, on a level
# edit, on a channel number, on the second row's slider and on the scroll
# slider.
SCENE_ROWS = (36, 140, 575, 217)
SCENE_NUMBERS = (36, 143, 575, 13)
BESIDE_ROWS = (16, 250)
BELOW_ROWS = (320, 392)
LEVEL_EDIT = (143, 347)
CHANNEL_NUMBER = (95, 149)
LEVEL_SLIDER = (71, 240)
SCROLL_SLIDER = (320, 372)
CHANNEL_STEP = 24  # from one row to the next


def area(x, window, rect):
    """A rectangle given in a window's own coordinates, on the screen."""
    gx, gy, _, _ = x.geometry(window)
    return gx + rect[0], gy + rect[1], rect[2], rect[3]


def turn_at(x, window, point, rect, button, keys=None, what="the wheel scrolls", repeat=1):
    """Notches of the wheel with the pointer at the point; how far the picture in the rectangle
    moved (both in the window's own coordinates)."""
    where = area(x, window, rect)
    gx, gy, _, _ = x.geometry(window)
    x.move_mouse(gx + point[0], gy + point[1])
    before = x.wait_still(where)
    if keys:
        x.xdo("keydown", keys)
    x.xdo("click", "--repeat", repeat, "--delay", 50, button)
    if keys:
        x.xdo("keyup", keys)
    check(wait_until(lambda: x.pixels(*where) != before, 10), what + ": nothing moved")
    after = x.wait_still(where)
    shift = moved(before, after, where[2])
    check(shift is not None, what + ": the picture changed but did not scroll")
    return shift


def turn(x, program, rect, button, keys=None, what="the wheel scrolls"):
    """One notch of the wheel with the pointer over the middle of the area; how far its picture moved."""
    middle = (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2)
    return turn_at(x, program.window, middle, rect, button, keys, what)


def expect_move(x, program, rect, button, shift, what, keys=None):
    got = turn(x, program, rect, button, keys, what)
    check(got == shift, "%s: moved %r, not %r" % (what, got, shift))


def start(args, x, project, profile):
    program = Program(x, args, profile=profile, arguments=[project])
    check(program.wait_title(r"^views(\.qnp)? - Kestrune$"), "the project opens: %r" % program.title())
    x.xdo("windowsize", "--sync", program.window, WINDOW[2], WINDOW[3])
    x.xdo("windowmove", "--sync", program.window, WINDOW[0], WINDOW[1])
    x.wait_placed(program.window)
    x.activate(program.window)
    x.wait_still(program.window)
    return program


def main_view(args, x, project):
    program = start(args, x, project, {"View": {"Zoom": 4000}})
    # The file of 8192 bytes, dumped in 513 rows.
    show_file(x, program, 1)
    expect_move(x, program, VIEW, DOWN, (0, LINES * DUMP_ROW), "a notch scrolls the dump three rows")
    shot(args, x, "wheel-dump-scrolled")
    x.click(*at(x, program, (500, 400)))  # into the dump: the view has the keyboard now
    expect_move(x, program, VIEW, DOWN, (0, LINES * DUMP_ROW), "after a click into the dump a notch scrolls it")
    expect_move(x, program, VIEW, UP, (0, -LINES * DUMP_ROW), "a notch up scrolls the dump back three rows")

    # The page at zoom 4, larger than the view both ways.
    show_file(x, program, 2)
    expect_move(x, program, VIEW, DOWN, (0, LINES * PAGE_LINE[1]), "a notch scrolls the page three lines down")
    expect_move(x, program, VIEW, DOWN, (LINES * PAGE_LINE[0], 0), "Shift with the wheel scrolls the page sideways",
                keys="shift")
    expect_move(x, program, VIEW, LEFT, (-LINES * PAGE_LINE[0], 0), "the wheel tilted left scrolls the page back")
    shot(args, x, "wheel-page-scrolled")

    # The dimmer data's 64 channels in the grid.
    show_file(x, program, 3)
    expect_move(x, program, GRID_ROWS, DOWN, (0, LINES * GRID_ROW), "a notch scrolls the grid three rows")
    sideways = turn(x, program, GRID_ROWS, DOWN, "shift", "Shift and a notch down over the grid")
    check(sideways[0] > 0 and sideways[1] == 0, "Shift with the wheel scrolls the grid's columns: %r" % (sideways,))
    shot(args, x, "wheel-grid-scrolled")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def hex_editor(args, x, project):
    # The developer's hex editor in hex view mode.
    program = start(args, x, project, {"Options": {"TBA": 0x100}, "View": {"Index": 0}})
    show_file(x, program, 1)
    first = turn(x, program, VIEW, DOWN, what="a notch down over the hex editor")
    check(first[0] == 0 and first[1] > 0 and first[1] % LINES == 0, "a notch scrolls the editor whole rows: %r"
          % (first,))
    row = first[1] // LINES
    expect_move(x, program, VIEW, DOWN, (0, LINES * row), "a second notch scrolls the editor as far")
    expect_move(x, program, VIEW, UP, (0, -LINES * row), "a notch up scrolls the editor back")
    shot(args, x, "wheel-hex-editor-scrolled")
    # The panel itself: its name's bytes, read-only, on the editor's white, not grey.
    select_panel(x, program)
    x.click(*at(x, program, (600, 500)))  # the view takes the keyboard and shows the editor
    x.wait_still(program.window)
    shot(args, x, "wheel-hex-editor-read-only")
    below = area(x, program.window, (400, 300, 300, 200))  # below the one row of the name
    check(wait_until(lambda: set(x.pixels(*below)[i:i + 3] for i in range(0, 4 * 300 * 200, 4)) == {b"\xff\xff\xff"},
                     10), "the read-only hex editor is white")
    shot(args, x, "wheel-hex-editor-read-only")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the second run ends")


def scene_rows(args, x, project):
    # Five scenes of 40 channels: the Levels page shows 24 of them.
    program = start(args, x, project, {})
    sheet = open_scene_editor(x, program)
    shot(args, x, "wheel-scene-editor")
    # The scroll slider steps one channel a notch.
    one = turn_at(x, sheet, SCROLL_SLIDER, SCENE_ROWS, DOWN, what="a notch over the scroll slider")
    check(one == (CHANNEL_STEP, 0), "a notch over the scroll slider moves the rows one channel on: %r" % (one,))
    for point, button, channels, what in ((BESIDE_ROWS, DOWN, LINES, "a notch down beside the rows"),
                                          (LEVEL_EDIT, UP, -LINES, "a notch up over a level edit"),
                                          (BELOW_ROWS, DOWN, LINES, "a notch down below the rows"),
                                          (CHANNEL_NUMBER, RIGHT, LINES, "the wheel tilted right over a number")):
        got = turn_at(x, sheet, point, SCENE_ROWS, button, what=what)
        check(got == (channels * CHANNEL_STEP, 0), "%s moves the rows %d channels: %r" % (what, channels, got))
    shot(args, x, "wheel-scene-rows-scrolled")
    # Over a level slider the wheel moves that level, a step a notch, and the rows stay.
    numbers = area(x, sheet, SCENE_NUMBERS)
    rows = area(x, sheet, SCENE_ROWS)
    gx, gy, _, _ = x.geometry(sheet)
    x.move_mouse(gx + LEVEL_SLIDER[0], gy + LEVEL_SLIDER[1])
    shown = x.wait_still(numbers)
    before = x.wait_still(rows)
    x.xdo("click", "--repeat", 8, "--delay", 50, DOWN)
    check(wait_until(lambda: x.pixels(*rows) != before, 10), "notches over a level slider move its level")
    x.wait_still(rows)
    check(x.pixels(*numbers) == shown, "notches over a level slider leave the rows where they are")
    shot(args, x, "wheel-scene-level-moved")
    x.key("Escape")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Escape closes the scene editor")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the scene editor's run ends")


def run(args, x):
    project = os.path.join(x.tmp, "views.qnp")
    r = subprocess.run([args.project_tool, "views", project], capture_output=True, text=True)
    check(r.returncode == 0, "the project is made: %s" % r.stderr.strip())
    main_view(args, x, project)
    hex_editor(args, x, project)
    scene_rows(args, x, project)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--project-tool", required=True)
    return run_one(parser, "wheel", run)


if __name__ == "__main__":
    sys.exit(main())
