#!/usr/bin/env python3
"""A touch-panel page edited in the main view of the real program, under a
virtual X display with a window manager, driven by real mouse and key events
(XTEST, through xdotool), against the simulated network.

    page_view_input.py --kestrune PATH --sim PATH --project-tool PATH [--shots DIR]

The page holds three buttons in a row; a slider is put in below them by its
hot key, where the pointer is. A click selects the first button: a frame goes
round it. The pointer rests on the slider's top until its tip shows, then
moves on down across the tip: every move reaches the page under the tip, so
the status bar's position pane follows the pointer all the way. The insert
hot key then puts a button where the pointer is, on the tip, and the frame
round the first button goes with the edit. At zoom 4, scrolled sideways, a
click selects the third button; back at zoom 1 the frame is round that
button, and nowhere else.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from editors_input import WINDOW, at, show_file  # noqa: E402
from real_input import Program, check, new_window, shot, run_one  # noqa: E402
from xsession import wait_until  # noqa: E402

# The page's buttons (page pixels, 80 x 25 each), as the project tool makes them.
BUTTONS = [(20, 40), (120, 40), (220, 40)]
BUTTON_SIZE = (80, 25)
PAGE = (320, 240)
# Hot keys, as the shortcut page stores them: Ctrl+Shift with F6, F7 and F8.
HOTKEYS = {"InsertButton": (6 << 16) | 0x75, "ZoomX4": (6 << 16) | 0x76, "ZoomX1": (6 << 16) | 0x77,
           "InsertSlider": (6 << 16) | 0x78}
INSERT, ZOOM4, ZOOM1, INSERT_SLIDER = "ctrl+shift+F6", "ctrl+shift+F7", "ctrl+shift+F8", "ctrl+shift+F9"
# Where the slider goes (page pixels; a slider is 25 x 80).
SLIDER = (40, 110)
# A place in the main view below the page at zoom 1, where no tip shows (window coordinates).
PARK = (700, 600)
# The frame the tracker draws round a widget lies within this many pixels of it.
FRAME = 10
RIGHT_WHEEL = 7
# Colours as the screen's pixels give them (blue, green, red).
RED, BLUE = b"\x00\x00\xff", b"\xff\x00\x00"


def changed_box(before, after, width):
    """The smallest rectangle (left, top, right, bottom) holding every pixel that differs, or None."""
    box = None
    for i in range(0, min(len(before), len(after)), 4):
        if before[i:i + 3] != after[i:i + 3]:
            px, py = (i // 4) % width, (i // 4) // width
            if box is None:
                box = [px, py, px + 1, py + 1]
            else:
                box = [min(box[0], px), min(box[1], py), max(box[2], px + 1), max(box[3], py + 1)]
    return tuple(box) if box else None


def inside(box, rect):
    return box[0] >= rect[0] and box[1] >= rect[1] and box[2] <= rect[2] and box[3] <= rect[3]


def around(left, top, margin=FRAME):
    """A widget's rectangle at (left, top) of the page, grown by the margin."""
    return (left - margin, top - margin, left + BUTTON_SIZE[0] + margin, top + BUTTON_SIZE[1] + margin)


class PageView:
    """The page shown at zoom 1, its pictures taken with the pointer parked where no tip shows."""

    def __init__(self, args, x, program):
        self.args, self.x, self.program = args, x, program
        origin = wait_until(lambda: outline_corner(x, program), 10)
        check(origin, "the page's outline shows in the main view")
        # The page's first pixel lies inside the outline's corner.
        self.origin = (origin[0] + 1, origin[1] + 1)
        left = self.screen((BUTTONS[0][0], BUTTONS[0][1] + 12))
        check(x.pixels(left[0], left[1], 1, 1)[:3] == BLUE,
              "the first button's left edge is where the page puts it: %r" % (x.pixels(left[0], left[1], 1, 1),))
        # The page with a margin for frames round the widgets at its edges.
        self.area = (origin[0] - FRAME, origin[1] - FRAME, PAGE[0] + 2 * FRAME, PAGE[1] + 2 * FRAME)

    def screen(self, page_point):
        return self.origin[0] + page_point[0], self.origin[1] + page_point[1]

    def page(self, screen_point):
        return screen_point[0] - self.origin[0], screen_point[1] - self.origin[1]

    def picture(self):
        self.x.move_mouse(*at(self.x, self.program, PARK))
        return self.x.wait_still(self.area)

    def changes(self, before, after):
        """Where after differs from before, in page pixels."""
        box = changed_box(before, after, self.area[2])
        if box is None:
            return None
        return box[0] - FRAME, box[1] - FRAME, box[2] - FRAME, box[3] - FRAME


def outline_corner(x, program):
    """The top left corner of the red outline round the page the main view shows, on the screen."""
    gx, gy, gw, gh = x.geometry(program.window)
    column = x.pixels(gx + gw // 3, gy + 100, 1, gh // 2)
    top = next((i // 4 for i in range(0, len(column), 4) if column[i:i + 3] == RED), None)
    if top is None:
        return None
    row = x.pixels(gx, gy + 100 + top + 20, gw // 2, 1)
    left = next((i // 4 for i in range(0, len(row), 4) if row[i:i + 3] == RED), None)
    return None if left is None else (gx + left, gy + 100 + top)


def status_strip(x, program):
    """The status bar's panes, right of its message pane, on the screen."""
    gx, gy, gw, gh = x.geometry(program.window)
    return gx + gw // 2, gy + gh - 22, gw // 2 - 20, 18


def run(args, x):
    project = os.path.join(x.tmp, "views.qnp")
    r = subprocess.run([args.project_tool, "views", project], capture_output=True, text=True)
    check(r.returncode == 0, "the project is made: %s" % r.stderr.strip())
    program = Program(x, args, profile={"View": {"Zoom": 1000}, "Hotkeys": HOTKEYS}, arguments=[project])
    check(program.wait_title(r"^views(\.qnp)? - Kestrune$"), "the project opens: %r" % program.title())
    x.xdo("windowsize", "--sync", program.window, WINDOW[2], WINDOW[3])
    x.xdo("windowmove", "--sync", program.window, WINDOW[0], WINDOW[1])
    x.wait_placed(program.window)
    x.activate(program.window)
    x.wait_still(program.window)
    show_file(x, program, 2)
    view = PageView(args, x, program)
    empty = view.picture()
    # A slider put in by its hot key where the pointer is: a tall widget, whose
    # tip shows over its own lower part.
    x.move_mouse(*view.screen(SLIDER))
    x.xdo("key", INSERT_SLIDER)
    plain = view.picture()
    added = view.changes(empty, plain)
    check(added and inside(added, (SLIDER[0] - 2, SLIDER[1] - 2, SLIDER[0] + 27, SLIDER[1] + 82)),
          "the slider lands at the pointer %r: changes %r" % (SLIDER, added))
    shot(args, x, "page-view-1-shown")

    # A click selects the first button: the frame goes round it.
    x.click(*view.screen((BUTTONS[0][0] + 40, BUTTONS[0][1] + 12)))
    selected = view.picture()
    framed = view.changes(plain, selected)
    check(framed and inside(framed, around(*BUTTONS[0])), "a frame goes round the first button: %r" % (framed,))
    shot(args, x, "page-view-2-selected")

    # Resting on the slider's top, the pointer brings up its tip: the first
    # move onto the slider readies the tip, the next one (sent once the
    # position pane showed the first was taken: two moves that come at once
    # are merged into one) brings it up.
    before = program.windows()
    rest = view.screen((SLIDER[0] + 12, SLIDER[1] + 6))
    strip = status_strip(x, program)
    last = x.wait_still(strip)
    x.move_mouse(rest[0] - 3, rest[1])
    check(wait_until(lambda: x.pixels(*strip) != last, 10), "the position pane follows the pointer onto the slider")
    x.move_mouse(*rest)
    tip = new_window(x, program, before, 15)
    check(tip, "the slider's tip shows")
    x.wait_still(tip)
    tx, ty, tw, th = x.geometry(tip)
    check(tx <= rest[0] < tx + tw, "the tip lies below the pointer: %r, pointer %r" % ((tx, ty, tw, th), rest))
    shot(args, x, "page-view-3-tip")
    # Down across the tip, a few pixels a step: each move reaches the page
    # under it, and the position pane shows the new place.
    last = x.wait_still(strip)
    px, py = rest
    over = 0
    while over < 3:
        py += 4
        x.move_mouse(px, py)
        check(wait_until(lambda: x.pixels(*strip) != last, 5),
              "the position pane follows the pointer to %r (the tip is at %r)"
              % (view.page((px, py)), x.geometry(tip)))
        last = x.wait_still(strip)
        # The tip keeps its place; its text (and size) follows what lies under the pointer.
        tx, ty, tw, th = x.geometry(tip)
        if ty <= py < ty + th:
            over += 1
        check(py < rest[1] + 100, "the pointer comes onto the tip: %r, the tip at %r" % ((px, py), (tx, ty, tw, th)))
    check(tip in program.windows(), "the tip still shows under the pointer")
    shot(args, x, "page-view-4-across-tip")

    # The insert hot key, the pointer on the tip: the new button lands under
    # the pointer, and the first button's frame goes with the edit.
    here = view.page((px, py))
    x.xdo("key", INSERT)
    check(wait_until(lambda: tip not in program.windows(), 10), "the edit takes the tip away")
    inserted = view.picture()
    added = view.changes(plain, inserted)
    check(added and inside(added, around(here[0], here[1], 2)),
          "the new button lands at the pointer %r, and no frame is left round another: changes %r"
          % (here, added))
    shot(args, x, "page-view-5-inserted")

    # At zoom 4, scrolled right, a click selects the third button; back at
    # zoom 1 the frame is round that button and nowhere else.
    x.xdo("key", ZOOM4)
    x.wait_still(x.geometry(program.window))
    middle = at(x, program, (550, 380))
    x.move_mouse(*middle)
    x.xdo("click", "--repeat", 6, "--delay", 50, RIGHT_WHEEL)
    x.wait_still(x.geometry(program.window))
    shot(args, x, "page-view-6-zoom4-scrolled")
    # The third button's middle at zoom 4, found by its place left of the
    # page's right edge: the page outline's right edge is the red column
    # furthest right in the view.
    # The view scrolled right by six notches of three lines (a line is a
    # hundredth of the page's 1300 pixels), the page's top where it was.
    scrolled = 6 * 3 * 13
    third = (view.origin[0] + 4 * (BUTTONS[2][0] + 40) - scrolled, view.origin[1] + 4 * (BUTTONS[2][1] + 12))
    x.click(*third)
    x.wait_still(x.geometry(program.window))
    x.xdo("key", ZOOM1)
    check(wait_until(lambda: outline_corner(x, program) == (view.origin[0] - 1, view.origin[1] - 1), 10),
          "zoom 1 shows the page where it was")
    back = view.picture()
    framed = view.changes(inserted, back)
    check(framed and inside(framed, around(*BUTTONS[2])),
          "back at zoom 1 the frame is round the third button, and no frame is drawn round nothing: %r"
          % (framed,))
    shot(args, x, "page-view-7-zoomed-back")
    program.process.terminate()
    program.wait_exit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--project-tool", required=True)
    return run_one(parser, "page-view", run)


if __name__ == "__main__":
    sys.exit(main())
