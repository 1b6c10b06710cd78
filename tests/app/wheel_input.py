#!/usr/bin/env python3
"""The mouse wheel and the scrolling keys in the real program, under a
virtual X display with a window manager, turned and pressed through XTEST
(xdotool's wheel buttons 4 to 7, and keys) as a person's hand does, against
the simulated network.

    wheel_input.py --kestrune PATH --sim PATH --project-tool PATH [--shots DIR]

A touch panel holds a file of 8192 bytes, a page, dimmer data of 64
channels and five DMX scenes of 40 channels. The wheel over the main view
scrolls the hex dump by three rows a notch (the desktop's three lines),
before and after a click into it; the page at zoom 4 scrolls down, and
sideways with Shift and with the horizontal wheel; the dimmer grid scrolls by
three rows. With the developer's hex editor
on, the wheel scrolls the editor by three of its rows, Page Up on its first
page leaves the caret on the byte clicked, and the panel's name shows in it
read-only on white. In the scene editor, whose scenes have more
channels than its Levels page has rows, a notch beside or below the rows, or
over a level edit or a channel number, moves the rows three channels on or
back, and the wheel tilted right three on; over the scroll slider a notch
moves them one; over a level slider the wheel moves that level and the rows
stay.

The keys, with the main view holding the keyboard: over the hex dump Down
scrolls a row and Page Down a screen (its scroll bar's thumb moves by its own
length), End goes to the last row and Home back to the first, where Down
and Up then move nothing; over the page at zoom 4 the arrows scroll its lines
and columns, and Ctrl+End and Ctrl+Home go to its corners; over a scenes
listing End and Home go to its ends.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from editors_input import WINDOW, at, open_scene_editor, select_panel, show_file  # noqa: E402
from real_input import Failure, Program, check, shot, run_one, thumb_in  # noqa: E402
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
LISTING_LINE = 15    # a line of the text listings
# The main view's scroll bars, in the main window's own coordinates: the
# middle column of the vertical one from its top to its foot (without and
# with the horizontal bar below it) and the middle row of the horizontal one
# from its left to its right.
V_BAR = (1188, 134, 879)
V_BAR_ABOVE_H = (1188, 134, 860)
H_BAR = (868, 196, 1180)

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
# The hex editor, in the main window's own coordinates: a point on its hex digits in its third
# row (the view's top lies at about 133, a row is 14 high), and its first row across its bytes.
ON_THIRD_ROW = (340, 169)
FIRST_ROW = (215, 136, 400, 9)


def area(x, window, rect):
    """A rectangle given in a window's own coordinates, on the screen."""
    gx, gy, _, _ = x.geometry(window)
    return gx + rect[0], gy + rect[1], rect[2], rect[3]


def blue_in(x, program, rect):
    """Whether the selection's dark blue shows in a rectangle of the main window's own coordinates."""
    p = x.pixels(*area(x, program.window, rect))
    return any(p[i] > 100 and p[i + 1] < 80 and p[i + 2] < 80 for i in range(0, len(p), 4))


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


def thumb(x, program, bar, vertical=True):
    """Where the bar's thumb lies (its face, first and last pixel along the bar), once the window is still;
    the longest run of the face colour: the arrows' are shorter."""
    gx, gy, _, _ = x.geometry(program.window)
    if vertical:
        where = (gx + bar[0], gy + bar[1], 1, bar[2] - bar[1])
    else:
        where = (gx + bar[1], gy + bar[0], bar[2] - bar[1], 1)
    return thumb_in(x, where)


def press(x, program, key, rect, shift, what):
    """A key with the view holding the keyboard; the picture in the rectangle must move so far."""
    where = area(x, program.window, rect)
    before = x.wait_still(where)
    x.key(key)
    check(wait_until(lambda: x.pixels(*where) != before, 10), what + ": nothing moved")
    got = moved(before, x.wait_still(where), where[2])
    check(got == shift, "%s: moved %r, not %r" % (what, got, shift))


def at_end(x, program, rect, towards, back, shift, what):
    """At an end: the key towards it moves nothing, which the key back then shows, moving one line
    from the end, not back onto it."""
    where = area(x, program.window, rect)
    end = x.wait_still(where)
    x.key(towards)
    x.key(back)
    check(wait_until(lambda: x.pixels(*where) != end, 10), what + ": the key back moved nothing")
    got = moved(end, x.wait_still(where), where[2])
    check(got == shift, "%s: %s at the end moved the picture (%r after the key back)" % (what, towards, got))


def thumb_at_end(x, program, bar, vertical, towards, back, what):
    """As at_end, told by the thumb, for a picture too plain to show how far it moved: the key back
    moves the thumb off the end, the way back."""
    end = thumb(x, program, bar, vertical)
    x.key(towards)
    x.key(back)
    check(wait_until(lambda: thumb(x, program, bar, vertical) != end, 10), what + ": the key back moved nothing")
    after = thumb(x, program, bar, vertical)
    way = after[0] - end[0]
    check(way < 0 if back in ("Up", "Left") else way > 0, "%s: %s at the end moved the thumb (%r, then %r)"
          % (what, towards, end, after))


def scroll_keys(args, x, program):
    # The dump of 8192 bytes: 513 rows.
    show_file(x, program, 1)
    x.click(*at(x, program, (500, 400)))  # the view takes the keyboard
    x.key("ctrl+Home")
    top = thumb(x, program, V_BAR)
    press(x, program, "Down", VIEW, (0, DUMP_ROW), "Down scrolls the dump a row")
    press(x, program, "Up", VIEW, (0, -DUMP_ROW), "Up scrolls it back")
    check(thumb(x, program, V_BAR) == top, "the dump is at its top again")
    x.key("Next")
    check(wait_until(lambda: thumb(x, program, V_BAR) != top, 10), "Page Down moves the thumb")
    paged = thumb(x, program, V_BAR)
    length = top[1] - top[0] + 1 + 4  # the face and the thumb's two-pixel edges at either end
    check(abs((paged[0] - top[0]) - length) <= 2, "Page Down scrolls a screen: the thumb moved %d, its length %d"
          % (paged[0] - top[0], length))
    x.key("Prior")
    check(wait_until(lambda: thumb(x, program, V_BAR) == top, 10), "Page Up scrolls the screen back")
    x.key("End")
    check(wait_until(lambda: thumb(x, program, V_BAR)[1] > paged[1] + 300, 10), "End goes down to the last row")
    foot = thumb(x, program, V_BAR)
    shot(args, x, "keys-dump-end")
    at_end(x, program, VIEW, "Down", "Up", (0, -DUMP_ROW), "at the dump's last row")
    press(x, program, "End", VIEW, (0, DUMP_ROW), "End goes back down to the last row")
    check(thumb(x, program, V_BAR) == foot, "End goes back to the same last row")
    at_end(x, program, VIEW, "Next", "Up", (0, -DUMP_ROW), "Page Down at the dump's last row")
    x.key("Home")
    check(wait_until(lambda: thumb(x, program, V_BAR) == top, 10), "Home goes to the first row")
    at_end(x, program, VIEW, "Up", "Down", (0, DUMP_ROW), "at the dump's first row")

    # The page at zoom 4, larger than the view both ways.
    show_file(x, program, 2)
    x.click(*at(x, program, (700, 750)))  # below the widgets, on the page
    x.key("ctrl+Home")
    corner = (thumb(x, program, V_BAR_ABOVE_H), thumb(x, program, H_BAR, vertical=False))
    press(x, program, "Down", VIEW, (0, PAGE_LINE[1]), "Down scrolls the page a line")
    press(x, program, "Right", VIEW, (PAGE_LINE[0], 0), "Right scrolls the page a column")
    press(x, program, "Left", VIEW, (-PAGE_LINE[0], 0), "Left scrolls it back")
    x.key("ctrl+End")
    check(wait_until(lambda: thumb(x, program, V_BAR_ABOVE_H)[1] > corner[0][1]
                     and thumb(x, program, H_BAR, vertical=False)[1] > corner[1][1], 10),
          "Ctrl+End goes to the page's bottom right corner")
    shot(args, x, "keys-page-end")
    thumb_at_end(x, program, V_BAR_ABOVE_H, True, "Down", "Up", "at the page's foot")
    thumb_at_end(x, program, H_BAR, False, "Right", "Left", "at the page's right edge")
    x.key("ctrl+Home")
    check(wait_until(lambda: (thumb(x, program, V_BAR_ABOVE_H), thumb(x, program, H_BAR, vertical=False)) == corner,
                     10), "Ctrl+Home goes to the page's top left corner")
    thumb_at_end(x, program, H_BAR, False, "Left", "Right", "at the page's left edge")
    thumb_at_end(x, program, V_BAR_ABOVE_H, True, "Up", "Down", "at the page's top")

    # The scenes listing, a few lines longer than the view.
    show_file(x, program, 4)
    x.click(*at(x, program, (800, 400)))
    top = thumb(x, program, V_BAR)
    x.key("End")
    check(wait_until(lambda: thumb(x, program, V_BAR) != top, 10), "End goes to the listing's last line")
    shot(args, x, "keys-listing-end")
    at_end(x, program, VIEW, "Down", "Up", (0, -LISTING_LINE), "at the listing's last line")
    x.key("Home")
    check(wait_until(lambda: thumb(x, program, V_BAR) == top, 10), "Home goes to the listing's first line")
    at_end(x, program, VIEW, "Up", "Down", (0, LISTING_LINE), "at the listing's first line")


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
    scroll_keys(args, x, program)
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
    # Page Up on the first page: the view stays at the top and the caret on its byte, which
    # Shift+Right then selects (not the data's first byte).
    x.click(*at(x, program, (500, 400)))  # the editor takes the keyboard
    x.key("ctrl+Home")
    x.click(*at(x, program, ON_THIRD_ROW))  # far from the first: not its double click
    x.key("Prior")
    x.key("shift+Right")
    check(wait_until(lambda: blue_in(x, program, (ON_THIRD_ROW[0] - 30, ON_THIRD_ROW[1] - 4, 60, 9)), 10),
          "after Page Up on the first page the caret's byte is selected where it was clicked")
    check(not blue_in(x, program, FIRST_ROW), "Page Up on the first page leaves the first row unselected")
    shot(args, x, "keys-hex-editor-page-up")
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
