#!/usr/bin/env python3
"""Names longer than their files keep, typed and pasted into the real program under a virtual X
display with a window manager (real key and mouse events through XTEST), against the simulated
network.

    name_limits_input.py --kestrune PATH --sim PATH --project-tool PATH [--shots DIR]

A channel name keeps 62 characters: 80 are typed into one name cell of the panel's channel-name
grid and pasted into another, and the first 62 typed into a third. A scene name keeps 100: 120 are
typed into the Name field of DMX Scene Edit's Edit Scene page for one scene and pasted for another,
and the first 100 typed for a third. The saved project holds exactly the first 62 (100) characters
for each, and each cell (field) shows on the screen the same picture as the one given exactly
those characters: what is shown is what is kept. The clipboard is served by a small Tk program on
the same display; without Tk the pastes are left out.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from real_input import check, grab, shot, run_one  # noqa: E402
from xsession import LineReader, stop_process, wait_until  # noqa: E402
from editors_input import (GRID_HEADING_EDGE_Y, GRID_HEADING_Y, Network, SCENE_LIST_ROW1,  # noqa: E402
                           SCENE_LIST_ROW_HEIGHT, at, file_bytes, grid_cell, names_of, open_scene_editor, save,
                           show_file, start, tool)

NAME_KEPT = 62    # characters of a channel name the name file keeps
SCENE_KEPT = 100  # characters of a scene name the scene-name file keeps

# Longer than either store, and every character past a limit differs from the text before it,
# so that a kept tail would show.
LONG_NAME = ("North wing corridor lights by the main stair and the lift lobby"
             " WMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMW")[:80]
LONG_SCENE = ("Evening reception with the stage wash at half, house lights low and the foyer"
              " doors lit for late guests QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ")[:120]

# Serves the X clipboard with the text of its argument until it is stopped.
CLIPBOARD_SERVER = r"""
import sys, tkinter
root = tkinter.Tk()
root.withdraw()
root.clipboard_clear()
root.clipboard_append(sys.argv[1])
root.update()
print("ready", flush=True)
root.mainloop()
"""


class Clipboard:
    """The display's clipboard holding a text, for as long as the block runs; None without Tk."""

    def __init__(self, x, text):
        self.x, self.text, self.process = x, text, None

    def __enter__(self):
        try:
            import tkinter  # noqa: F401
        except ImportError:
            return None
        self.process = self.x.start([sys.executable, "-c", CLIPBOARD_SERVER, self.text], stdout=subprocess.PIPE)
        check(LineReader(self.process.stdout).line(10) == "ready", "the clipboard holds the long text")
        return self

    def __exit__(self, *exc):
        if self.process:
            stop_process(self.process)


def ink_right(rows, background):
    """The rightmost column of a picture (rows of (r, g, b)) that differs from the background, or -1."""
    right = -1
    for row in rows:
        for i in range(len(row) - 1, right, -1):
            if row[i] != background:
                right = i
                break
    return right


def heading_row(x, program):
    """A line of the shown grid's heading above its texts, from the grid's own left edge (at 209 in the
    window's coordinates) on."""
    gx, gy, width, _ = x.geometry(program.window)
    return grab(x, gx + 210, gy + GRID_HEADING_EDGE_Y, width - 220, 1)[0]


def heading_edges(x, program):
    """The dark right edges of the shown grid's heading cells, and where the heading ends (the grid's empty
    area after its last column), in the window's coordinates."""
    row = heading_row(x, program)
    edges = [210 + i for i, (r, g, b) in enumerate(row) if max(r, g, b) < 100]
    end = len(row)
    while end > 0 and row[end - 1] == row[-1]:
        end -= 1
    return edges, 210 + end


def widen_name_column(x, program):
    """The number columns before the name narrowed and the name column widened by dragging the dividers in
    the heading, so that the name column shows a long name whole; the name column's left and right edges, in
    the window's coordinates."""
    _, _, width, _ = x.geometry(program.window)
    for column in range(2):
        edges, _ = heading_edges(x, program)
        check(len(edges) >= 2, "the name grid's heading shows its columns: %r" % edges)
        start = 209 if column == 0 else edges[column - 1]
        x.drag(*at(x, program, (edges[column], GRID_HEADING_Y)), *at(x, program, (start + 80, GRID_HEADING_Y)))
        check(wait_until(lambda: heading_edges(x, program)[0] != edges, 10), "the drag on the divider shows")
        x.wait_still(program.window)
    edges, end = heading_edges(x, program)
    check(end < width - 100, "the name column ends inside the window: %d of %d" % (end, width))
    x.drag(*at(x, program, (end - 4, GRID_HEADING_Y)), *at(x, program, (width - 40, GRID_HEADING_Y)))
    check(wait_until(lambda: heading_edges(x, program)[1] > end + 100, 10),
          "the drag widens the name column: it ended at %d, now %r" % (end, heading_edges(x, program)))
    x.wait_still(program.window)
    edges, end = heading_edges(x, program)
    return edges[1], end


def name_grid(args, x, program, project):
    """The channel names: 80 characters typed into row 1's name, pasted into row 2's, the first 62
    typed into row 3's; all three are saved and shown as those 62."""
    kept = LONG_NAME[:NAME_KEPT]
    show_file(x, program, 2)
    x.click(*grid_cell(x, program, 1))
    x.type_text(LONG_NAME)
    x.key("Return")
    x.wait_still(program.window)
    shot(args, x, "name-limits-grid-typed")
    rows = [1]
    with Clipboard(x, LONG_NAME) as clipboard:
        if clipboard:
            x.click(*grid_cell(x, program, 2))
            x.key("ctrl+v")
            x.wait_still(program.window)
            shot(args, x, "name-limits-grid-pasted")
            rows.append(2)
    x.click(*grid_cell(x, program, 3))
    x.type_text(kept)
    x.key("Return")
    # The keyboard on row 4, so that none of the three rows is drawn as the focused cell.
    x.click(*grid_cell(x, program, 4))
    x.wait_still(program.window)
    left, right_edge = widen_name_column(x, program)
    shot(args, x, "name-limits-grid")
    gx, _, _, _ = x.geometry(program.window)

    def cell(row):
        _, y = grid_cell(x, program, row)
        return grab(x, gx + left + 2, y - 6, right_edge - left - 4, 12)
    reference = cell(3)
    background = reference[0][-1]  # the cell's own, at its right end
    right = ink_right(reference, background)
    check(0 < right < len(reference[0]) - 80,
          "the name column is wide enough to show more than %d characters: ink to %d of %d" % (
              NAME_KEPT, right, len(reference[0])))
    wrong = {row: ink_right(cell(row), background) for row in rows if cell(row) != reference}
    check(not wrong, "rows %r show other than the first %d characters that row 3 shows (ink to %r, not %d)" % (
        sorted(wrong), NAME_KEPT, wrong, right))
    save(x, program, project)
    names = names_of(file_bytes(args, project, "CHNAMES_DAT_"))
    for row in rows + [3]:
        check(names[row - 1][2] == kept, "the saved name of row %d is the first %d characters: %r" % (
            row, NAME_KEPT, names[row - 1]))


def scene_names(data):
    """{scene number: name} of a scene-name file: a 10-byte header, then per scene its 3-byte number and its
    name, ended by a zero byte (or 101 characters without one)."""
    out, p = {}, 10
    while len(data) - p >= 3:
        number = int.from_bytes(data[p:p + 3], "big")
        if number == 0:
            break
        end = p + 3
        while end < len(data) and end - p - 3 < SCENE_KEPT + 1 and data[end] != 0:
            end += 1
        out[number] = data[p + 3:end].decode("latin-1")
        p = end + 1 if end < len(data) and data[end] == 0 else end
    return out


def scene_field(args, x, program, project):
    """Edit Scene: 120 characters typed into scene 1's Name, pasted into scene 2's, the first 100 typed into
    scene 3's; each field shows what the one given the 100 shows, and the saved names are those 100."""
    kept = LONG_SCENE[:SCENE_KEPT]
    sheet = open_scene_editor(x, program)
    x.key("ctrl+Tab")  # from Levels to Edit Scene
    x.wait_still(sheet)
    sx, sy, sw, _ = x.geometry(sheet)

    def scene_row(n):
        return sx + SCENE_LIST_ROW1[0], sy + SCENE_LIST_ROW1[1] + SCENE_LIST_ROW_HEIGHT * (n - 1)

    # The right part of the page, the Name field and the fields under it, down to above the list's end:
    # the keyboard is then on the list, so no caret blinks there.
    fields = (sx + 440, sy + 40, sw - 450, 30)

    def shown(n, what):
        # From the start to the end: the field scrolls to its end the one way, however the text came.
        x.key("alt+n", "Home", "End")
        x.click(*scene_row(n))  # the keyboard to the list: the scene stays, its fields drawn without a caret
        x.wait_still(sheet)
        shot(args, x, "name-limits-scene-%s" % what)
        return x.pixels(*fields)

    pictures = {}
    x.click(*scene_row(1))
    x.wait_still(sheet)
    x.key("alt+n", "ctrl+a")
    x.type_text(LONG_SCENE)
    pictures[1] = shown(1, "typed")
    scenes = [1]
    with Clipboard(x, LONG_SCENE) as clipboard:
        if clipboard:
            x.click(*scene_row(2))
            x.wait_still(sheet)
            x.key("alt+n", "ctrl+a", "ctrl+v")
            pictures[2] = shown(2, "pasted")
            scenes.append(2)
    x.click(*scene_row(3))
    x.wait_still(sheet)
    x.key("alt+n", "ctrl+a")
    x.type_text(kept)
    reference = shown(3, "kept")
    wrong = [n for n in scenes if pictures[n] != reference]
    check(not wrong, "the Name of scenes %r shows other than the first %d characters that scene 3's shows" % (
        wrong, SCENE_KEPT))
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "OK closes the sheet")
    save(x, program, project)
    names = scene_names(file_bytes(args, project, "SCENE001SNM_"))
    for n in scenes + [3]:
        check(names.get(n) == kept, "scene %d's saved name is the first %d characters: %r" % (
            n, SCENE_KEPT, names.get(n)))


def run(args, x):
    socket = os.path.join(x.tmp, "server.sock")
    Network(x, args, socket)
    project = os.path.join(x.tmp, "editors.qnp")
    tool(args, "make", project)
    program = start(args, x, project)
    name_grid(args, x, program, project)
    scene_field(args, x, program, project)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--project-tool", required=True)
    return run_one(parser, "name-limits", run)


if __name__ == "__main__":
    sys.exit(main())
