#!/usr/bin/env python3
"""Touch-panel pages edited in the real program, under a virtual X display with a window manager,
driven by real mouse and key events (XTEST, through xdotool), each step judged from the page's bytes
in the project the program saves.

    widget_sheet_input.py --kestrune PATH --sim PATH --project-tool PATH [--shots DIR]

The project (made by the project tool's "widgets") has two touch panels with one page each.

Box 5, whose firmware takes no version-2 widgets: its page holds a version-2 button, a version-1
button whose length word says 170 and a version-2 button with a block of length 0. The page shows
with its three buttons; a button put in by the insert hot key stores every record again, so the
version-2 buttons take the 160-byte version-1 form the panel reads and the long record its 160 bytes.

Box 7, whose firmware takes version-2 widgets: its page holds an area link (area 4, base link area
10, linking areas 11 and 42), a toggling button without a function and a one touch. The area link's sheet opens
on its Function page (the remembered tab); OK as it came keeps base link area 10. Opened again, it
becomes a Preset 7 for the press and a Channel level (channel 5, 40 %) for the release, and OK stores
both actions whichever was shown last, and no toggle. The toggling button's sheet, OK on its Function
page: a widget without a function keeps no toggle. The one touch (area 4, base link area 10 above it): its
Function page shows base 10, and OK names the field in a box instead of storing a lowered base; Cancel
leaves its record as it was.
"""

import argparse
import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from editors_input import WINDOW, at  # noqa: E402
from outcomes_input import Told  # noqa: E402
from page_view_input import outline_corner  # noqa: E402
from real_input import TREE_FIRST_ITEM, Failure, Program, boxes_of, check, new_window, shot, run_one  # noqa: E402
from xsession import wait_until  # noqa: E402

PANEL = 207
# The widgets of each page sit in a row, 80 x 25 each (page pixels).
ROW = [(20, 40), (120, 40), (220, 40)]
SIZE = (80, 25)
# The insert hot key, as the shortcut page stores it: Ctrl+Shift+F6.
HOTKEYS = {"InsertButton": (6 << 16) | 0x75}
INSERT = "ctrl+shift+F6"
INSERTED = (150, 150)  # where the pointer puts the new button (page pixels)
FUNCTION_TAB = 6  # the Function page's index in a button's sheet
BLUE = b"\xff\x00\x00"  # a widget's outline, as the screen's pixels give it (blue, green, red)


def tool(args, *argv):
    r = subprocess.run([args.project_tool] + [str(a) for a in argv], capture_output=True, text=True)
    check(r.returncode == 0, "the project tool %s (%d): %s" % (argv[0], r.returncode, r.stderr.strip()))
    return r.stdout.strip()


def records(page):
    """The page's records as (tag, length, bytes), walked by their length words."""
    out, at_ = [], 0
    while at_ + 12 <= len(page):
        length = int.from_bytes(page[at_ + 10:at_ + 12], "big")
        out.append((page[at_:at_ + 6].decode("latin-1"), length, page[at_:at_ + length]))
        if length < 32:
            break
        at_ += length
    return out


def blocks(record):
    """A version-2 record's blocks as (type, bytes), the block heads included."""
    out, at_ = [], 34
    for _ in range(int.from_bytes(record[32:34], "big")):
        length = int.from_bytes(record[at_:at_ + 2], "big")
        if length == 0:
            break
        out.append((int.from_bytes(record[at_ + 2:at_ + 4], "big"), record[at_:at_ + length]))
        at_ += length
    return out


def titled(page, title):
    """The record whose title is the text."""
    found = [r for r in records(page) if title.encode() + b"\0" in r[2]]
    check(len(found) == 1, "one record is titled %s: %r" % (title, [r[:2] for r in records(page)]))
    return found[0]


class Session:
    def __init__(self, args, x):
        self.args, self.x = args, x
        self.project = os.path.join(x.tmp, "widgets.qnp")
        tool(args, "widgets", self.project)
        self.program = Program(x, args, env={"KESTRUNE_DEBUG": "1"},
                               profile={"Options": {"ReloadProjectOnStart": 1, "V2Widgets": 1},
                                        "Recent File List": {"File1": self.project},
                                        "VeskEdit": {"WTab": FUNCTION_TAB}, "View": {"Zoom": 1000},
                                        "Hotkeys": HOTKEYS})
        program = self.program
        program.told = Told(program)

        def drain():  # the error output is read all along, so that the program never waits on a full pipe
            while program.process.poll() is None:
                program.told.pump(0.2)
        threading.Thread(target=drain, daemon=True).start()
        check(program.wait_title(r"^widgets(\.qnp)? - Kestrune$"), "the project opens: %r" % program.title())
        x.xdo("windowsize", "--sync", program.window, WINDOW[2], WINDOW[3])
        x.xdo("windowmove", "--sync", program.window, WINDOW[0], WINDOW[1])
        x.wait_placed(program.window)
        x.activate(program.window)
        x.wait_still(program.window)

    def page(self, box):
        return bytes.fromhex(tool(self.args, "dump", self.project, PANEL, box, "PAGE0001PAG_"))

    def save(self):
        before = os.stat(self.project).st_ino
        self.x.activate(self.program.window)
        self.x.key("ctrl+s")
        check(wait_until(lambda: os.stat(self.project).st_ino != before, 10), "Ctrl+S saves the project")


def show_page(x, program, row):
    """Selects the panel at that row of the tree (from the window's top), opens it and goes down to its
    page; the page's first pixel on the screen once the view shows its outline."""
    x.click(*at(x, program, (85, row)))
    x.key("KP_Add", "Down")
    x.wait_still(program.window)
    corner = wait_until(lambda: outline_corner(x, program), 10)
    check(corner, "the panel's page shows in the main view")
    return corner[0] + 1, corner[1] + 1


def outlined(x, origin, place):
    """Whether a widget's blue outline shows at its left edge."""
    left = (origin[0] + place[0], origin[1] + place[1] + 12)
    return x.pixels(left[0], left[1], 1, 1)[:3] == BLUE


def open_sheet(args, x, program, origin, place, name):
    """A double click on the widget: its sheet, open on the Function page (the remembered tab)."""
    before = program.windows()
    x.xdo("mousemove", origin[0] + place[0] + SIZE[0] // 2, origin[1] + place[1] + SIZE[1] // 2,
          "click", "--repeat", 2, "--delay", 80, 1)
    sheet = new_window(x, program, before, 10, name="Button Properties")
    check(sheet, "a double click on %s opens its sheet" % name)
    check(wait_until(lambda: x.active_window() == sheet, 10), "the sheet of %s has the keyboard" % name)
    x.wait_still(sheet)
    return sheet


def accept(x, program, sheet, what):
    """Enter: the sheet's OK."""
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Enter closes the sheet %s" % what)
    x.wait_still(program.window)


def inserting_stores_every_record(args, x, s):
    """Box 5: records the panel reads, shown; an inserted button stores every record again."""
    program = s.program
    origin = show_page(x, program, TREE_FIRST_ITEM[1] + 16)  # the second panel
    for place, title in zip(ROW, ("Rich", "Odd", "Zero")):
        check(wait_until(lambda: outlined(x, origin, place), 10), "the page shows the button %s" % title)
    shot(args, x, "widget-sheet-1-records-shown")
    area = (origin[0] + INSERTED[0] - 4, origin[1] + INSERTED[1] - 4, SIZE[0] + 8, SIZE[1] + 8)
    before = x.pixels(*area)
    x.move_mouse(origin[0] + INSERTED[0], origin[1] + INSERTED[1])
    x.key(INSERT)
    check(wait_until(lambda: x.pixels(*area) != before, 10), "the insert hot key puts a button at the pointer")
    x.wait_still(program.window)
    shot(args, x, "widget-sheet-2-inserted")
    s.save()
    page = s.page(5)
    found = records(page)
    check([r[0] for r in found] == ["<page>", "<butt>", "<butt>", "<butt>", "<butt>"],
          "the panel's form for every record, the new button last: %r" % [r[:2] for r in found])
    check(all(r[1] == 160 for r in found), "every record is 160 bytes long: %r" % [r[:2] for r in found])
    check(all(int.from_bytes(r[2][8:10], "big") == i for i, r in enumerate(found)),
          "every record's object id is its index")
    for i, title in enumerate(("Rich", "Odd", "Zero", "Button 4"), start=1):
        check(found[i][2][46:46 + len(title) + 1] == title.encode() + b"\0",
              "record %d keeps its title %s: %r" % (i, title, found[i][2][46:60]))


def area_link_keeps_its_base(args, x, s, origin):
    """Box 7: the area link's sheet, OK as it came: base link area 10 and areas 11 and 42 stay."""
    program = s.program
    sheet = open_sheet(args, x, program, origin, ROW[0], "Link")
    shot(args, x, "widget-sheet-3-area-link")
    accept(x, program, sheet, "of Link")
    s.save()
    tag, _, record = titled(s.page(7), "Link")
    check(tag == "<but2>", "Link stays a version-2 button: %s" % tag)
    links = [b for t, b in blocks(record) if t == 5 and b[4:6] == b"\0\x09"]
    check(len(links) == 1, "Link keeps its area-link block: %r" % blocks(record))
    block = links[0]
    base, area = int.from_bytes(block[8:10], "big"), int.from_bytes(block[10:12], "big")
    mask = int.from_bytes(block[30:34], "big")
    check((base, area, mask) == (10, 4, 0x80000001),
          "Link keeps area 4, base link area 10 and the areas 11 and 42: base %d, area %d, mask %08x"
          % (base, area, mask))


def area_link_becomes_two_actions(args, x, s, origin):
    """Box 7: the area link becomes Preset 7 on press and Channel 5 at 40 % on release; OK with the press
    action shown stores both."""
    program = s.program
    sheet = open_sheet(args, x, program, origin, ROW[0], "Link")
    # Function list (Alt+U), Preset; Tab past Area, Join, Fade and Disable to Preset.
    x.key("alt+u", "Home", "Down")
    x.key(*["Tab"] * 5)
    x.type_text("7")
    # Release Action (Alt+R): the release has no function yet; Channel level, then Channel and Level.
    x.key("alt+r")
    x.key("alt+u", "Home", "Down", "Down")
    x.key(*["Tab"] * 5)
    x.type_text("5")
    x.key("Tab")
    x.type_text("40")
    x.wait_still(sheet)
    shot(args, x, "widget-sheet-4-release-action")
    # Back to the press action, which the page shows again, and OK.
    x.key("alt+r")
    x.wait_still(sheet)
    shot(args, x, "widget-sheet-5-press-action")
    accept(x, program, sheet, "of Link")
    s.save()
    tag, _, record = titled(s.page(7), "Link")
    check(tag == "<but2>", "Link stays a version-2 button: %s" % tag)
    actions = {t: b for t, b in blocks(record) if t in (5, 6)}
    check(sorted(actions) == [5, 6], "Link holds a press and a release action: %r" % blocks(record))
    press, release = actions[5], actions[6]
    check(int.from_bytes(press[4:6], "big") == 1 and int.from_bytes(press[28:30], "big") == 7,
          "the press action is Preset 7: %s" % press.hex())
    check(int.from_bytes(release[4:6], "big") == 2 and int.from_bytes(release[12:14], "big") == 5
          and 0 < release[28] < 255, "the release action is Channel level, channel 5 at 40 %%: %s" % release.hex())
    attributes = int.from_bytes(record[20:24], "big")
    check(not attributes & 0x08, "the area link's toggle went with it: attributes %08x" % attributes)


def plain_button_has_no_toggle(args, x, s, origin):
    """Box 7: the button without a function, toggled, through its Function page and OK: no toggle."""
    program = s.program
    sheet = open_sheet(args, x, program, origin, ROW[1], "Plain")
    shot(args, x, "widget-sheet-6-no-function")
    accept(x, program, sheet, "of Plain")
    s.save()
    tag, _, record = titled(s.page(7), "Plain")
    attributes = int.from_bytes(record[20:24], "big")
    check(tag == "<butt>" and not attributes & 0x08, "Plain keeps no toggle: %s, attributes %08x" % (tag, attributes))


def one_touch_base_is_refused_not_lowered(args, x, s, origin):
    """Box 7: the one touch's base link area lies above its area: its Function page shows it as stored, and
    OK brings one box that names the field; Cancel after it leaves the page's bytes as they were."""
    program = s.program
    before = s.page(7)
    sheet = open_sheet(args, x, program, origin, ROW[2], "Touch")
    shot(args, x, "widget-sheet-7-one-touch")
    told = len(program.told.messages)
    x.key("Return")
    box = wait_until(lambda: boxes_of(x, program), 10)
    check(box, "OK with a base link area above the area brings a box")
    check(wait_until(lambda: any("Base Link Area" in m for m in program.told.messages[told:]), 10),
          "the box names the Base Link Area: %r" % program.told.messages[told:])
    x.wait_still(box[0])
    shot(args, x, "widget-sheet-8-one-touch-refused")
    x.activate(box[0])
    x.key("Return")
    check(wait_until(lambda: box[0] not in program.windows(), 10), "Enter closes the box")
    check(sheet in program.windows(), "the sheet stays behind the box")
    x.activate(sheet)
    x.key("Escape")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Escape closes the sheet")
    x.wait_still(program.window)
    s.save()
    tag, _, record = titled(s.page(7), "Touch")
    touch = [b for t, b in blocks(record) if t == 5 and b[4:6] == b"\0\x0a"]
    check(len(touch) == 1, "Touch keeps its one-touch block: %r" % blocks(record))
    base, area = int.from_bytes(touch[0][8:10], "big"), int.from_bytes(touch[0][10:12], "big")
    check((base, area) == (10, 4), "Touch keeps area 4 and base link area 10: base %d, area %d" % (base, area))
    check(titled(before, "Touch")[2] == record, "the one touch's record is as it was")


def run(args, x):
    s = Session(args, x)
    # Each step stands on its own: all are tried, and every one that fails is named.
    failed = []

    def step(name, body, *more):
        try:
            body(args, x, s, *more)
        except Failure as e:
            shot(args, x, "failed-" + name)
            failed.append("%s: %s" % (name, e))
            # A sheet a failed step left open goes with Escape.
            for window in s.program.windows():
                if window != s.program.window and x.name_of(window) == "Button Properties":
                    x.activate(window)
                    x.key("Escape")
                    wait_until(lambda: window not in s.program.windows(), 10)

    step("inserting", inserting_stores_every_record)
    origin = show_page(x, s.program, TREE_FIRST_ITEM[1])
    step("base-link-area", area_link_keeps_its_base, origin)
    step("two-actions", area_link_becomes_two_actions, origin)
    step("no-toggle", plain_button_has_no_toggle, origin)
    step("one-touch-base", one_touch_base_is_refused_not_lowered, origin)
    s.program.process.terminate()
    s.program.wait_exit()
    check(not failed, "; ".join(failed))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--project-tool", required=True)
    return run_one(parser, "widget-sheet", run)


if __name__ == "__main__":
    sys.exit(main())
