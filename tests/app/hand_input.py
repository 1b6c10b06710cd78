#!/usr/bin/env python3
"""What the hand meets, in the real program under a virtual X display with a
window manager, driven by real key and mouse events (XTEST, through xdotool).

    hand_input.py --kestrune PATH --sim PATH --project-tool PATH CASE [--shots DIR]

damaged-start: a damaged project given on the command line (as a file manager
does on a double click), one kind of damage after the other. The box that
names the problem comes over the splash screen and is still there, unanswered,
5 s later, after the splash went; moving the activation to another program
does not close it either. Enter answers it, and the program goes on with a new
project in its main window, with no other box.

click-after-menu: after a menu closes, by Escape, by a choice or by a click
elsewhere, the next click selects a widget on the page and the next
right-click opens the page's popup menu, each at once.

tip-goes: a widget's tip goes when the pointer leaves the window, and when a
menu opens over it; a toolbar button's tip comes back after a menu opened by
its key closed, by two Escapes or by one that leaves the menu bar's title lit.

focus-after-modal: the device tree has the keyboard; each modal window the
menus open (dialogs, property sheets, a question box, the file and print
dialogs) is closed by Escape, and Down then moves the tree's selection.

view-grid-check: with a page shown, View > View Grid switches the grid on and
off; the View menu shows its check mark while the grid is on (in its check
column, the only part of the menu that changes), as the page's popup menu
shows it, and none once it is off again.

access-keys: File > Options, its IR Options page: Alt+Q takes the keyboard to
the acquisition time-out, a number typed there and Alt+A applies it (the
settings file holds it, the sheet stays open); the page marks no key of the
sheet's Apply.

tree-keys: on a device item and on a file item of the device tree, the menu
key and Shift+F10 open the very menu a right click opens (the same picture),
at the item; F2 opens the device's label, the name typed is kept (and saved
with the project), and F2 then Escape changes nothing.
"""

import argparse
import os
import random
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from editors_input import TREE_PANEL, WINDOW, at, select_panel, show_file  # noqa: E402
from page_view_input import BUTTONS, PageView, around, inside  # noqa: E402
from real_input import (Program, check, new_window, open_menu, open_options, read_dword, run_case,  # noqa: E402
                        selected_at, shot, splash_of, write_profile)
from xsession import stop_process, wait_until  # noqa: E402

# ---- damaged projects on the command line --------------------------------------------------------

# Where the project file's first fields lie: the title (a length byte and 24
# characters), the format version, the devices line and the device count.
TITLE, VERSION, DEVICE_COUNT = 1, 25, 49


def put32(data, offset, value):
    return data[:offset] + struct.pack("<I", value) + data[offset + 4:]


# Each kind of damage: its name and what it does to a good project's bytes.
DAMAGE = [
    ("empty", lambda good: b""),
    ("cut to half", lambda good: good[:len(good) // 2]),
    ("cut by one byte", lambda good: good[:-1]),
    ("title only", lambda good: good[:VERSION]),
    ("title length 255", lambda good: b"\xff" + good[TITLE:]),
    ("version 0", lambda good: put32(good, VERSION, 0)),
    ("version from the future", lambda good: put32(good, VERSION, 99)),
    ("device count 0xFFFFFFFF", lambda good: put32(good, DEVICE_COUNT, 0xFFFFFFFF)),
    ("device count 70000", lambda good: put32(good, DEVICE_COUNT, 70000)),
    ("random bytes", lambda good: bytes(random.Random(7).randrange(256) for _ in good)),
    ("all zeros", lambda good: bytes(len(good))),
    ("trailing bytes", lambda good: good + b"\x01\x02\x03\x04" * 16),
]


def start_with(x, args, project, config):
    """The program started on a project, with its own profile and the simulated network, as Program
    starts it; returned before any window of it shows."""
    socket = os.path.join(x.tmp, "server.sock")
    if not any(p.args[0] == args.sim for p in x.processes):
        x.start_devices([args.sim, "--server", socket, "--quiet"], stdout=subprocess.PIPE)
        check(wait_until(lambda: os.path.exists(socket), 10), "the simulated network serves")
    folder = os.path.join(x.tmp, config)
    os.makedirs(folder, exist_ok=True)
    write_profile(folder, {"Options": {"Connection": 0, "LogFilePath": x.tmp}})
    env = {"KESTRUNE_CONFIG_DIR": folder, "KESTRUNE_SERVER": socket, "HOME": x.tmp, "XDG_RUNTIME_DIR": x.tmp}
    return x.start([args.kestrune, project], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def case_damaged_start(args, x):
    good_path = os.path.join(x.tmp, "good.qnp")
    r = subprocess.run([args.project_tool, "page", good_path], capture_output=True, text=True)
    check(r.returncode == 0, "the good project is made: %s" % r.stderr.strip())
    with open(good_path, "rb") as f:
        good = f.read()
    check(good[0] == 24 and good[TITLE:VERSION] == b"Kestrune Project File v6"
          and good[DEVICE_COUNT - 20:DEVICE_COUNT] == b"\x13Number of devices=1",
          "the project starts as the table of fields says: %r" % good[:DEVICE_COUNT + 4])
    other = x.start(["xmessage", "-name", "other", "another program"])
    other_window = x.wait_window("other", 10)
    check(other_window, "another program shows a window")
    for n, (kind, damage) in enumerate(DAMAGE):
        print("damage: %s" % kind)
        project = os.path.join(x.tmp, "damaged-%d.qnp" % n)
        with open(project, "wb") as f:
            f.write(damage(good))
        process = start_with(x, args, project, "config-%d" % n)
        box = wait_until(lambda: x.windows("^Kestrune$", pid=process.pid), 30)
        check(box, "%s: a box tells of the damaged project" % kind)
        box = box[0]
        # The splash it came over goes by itself; the box stays unanswered.
        check(wait_until(lambda: not splash_of(x, process), 20), "%s: the splash goes" % kind)
        if n == 0:
            # Another program takes the activation while the box waits.
            x.activate(other_window)
        time.sleep(5.0)  # what is checked is that nothing happens in this time
        check(process.poll() is None, "%s: the program still runs 5 s after the splash went" % kind)
        check(box in x.windows(pid=process.pid), "%s: the box is still there, unanswered" % kind)
        check(not x.windows(" - Kestrune$", pid=process.pid), "%s: no main window shows before the answer" % kind)
        if n == 0:
            shot(args, x, "damaged-start-box")
        x.activate(box)
        check(x.wait_active(box), "%s: the box takes the keyboard" % kind)
        x.key("Return")
        main = x.wait_window("^Untitled - Kestrune$", 30, pid=process.pid)
        check(main, "%s: answered, the program goes on with a new project" % kind)
        check(box not in x.windows(pid=process.pid), "%s: Enter closed the box" % kind)
        x.wait_still(main)
        if n == 0:
            shot(args, x, "damaged-start-answered")
        others = [w for w in x.windows(pid=process.pid) if w != main and x.name_of(w) == "Kestrune"]
        check(not others, "%s: no other box" % kind)
        stop_process(process)
        check(process.wait(10) == 0, "%s: the program ends when asked" % kind)
    stop_process(other)


# ---- the click after a menu -----------------------------------------------------------------------

EDIT_TITLE = (48, 10)    # the Edit menu's title on the menu bar, from the window's client top left
EMPTY_SPOT = (150, 150)  # a place on the page (page pixels) where no widget lies
ELSEWHERE = (700, 700)   # the main view below the page (window coordinates)


def open_page(args, x):
    project = os.path.join(x.tmp, "views.qnp")
    r = subprocess.run([args.project_tool, "views", project], capture_output=True, text=True)
    check(r.returncode == 0, "the project is made: %s" % r.stderr.strip())
    program = Program(x, args, profile={"View": {"Zoom": 1000}}, arguments=[project])
    check(program.wait_title(r"^views(\.qnp)? - Kestrune$"), "the project opens: %r" % program.title())
    x.xdo("windowsize", "--sync", program.window, WINDOW[2], WINDOW[3])
    x.xdo("windowmove", "--sync", program.window, WINDOW[0], WINDOW[1])
    x.wait_placed(program.window)
    x.activate(program.window)
    x.wait_still(program.window)
    show_file(x, program, 2)
    return program, PageView(args, x, program)


def open_menu_by_click(x, program, view, how):
    """Opens the Edit menu by a click on its title, or the page's popup menu by a right-click on the page."""
    before = program.windows()
    if how == "bar":
        x.click(*at(x, program, EDIT_TITLE))
    else:
        x.click(*view.screen(EMPTY_SPOT), button=3)
    menu = new_window(x, program, before, 10)
    check(menu, "the %s menu opens" % how)
    x.wait_still(menu)
    return menu


# How a menu is closed: which menu, and what closes it.
CLOSERS = [
    ("the Edit menu by Escape", "bar", lambda x, program, view: x.key("Escape")),
    ("the Edit menu by a click elsewhere", "bar", lambda x, program, view: x.click(*at(x, program, ELSEWHERE))),
    ("the popup by Escape", "popup", lambda x, program, view: x.key("Escape")),
    ("the popup by a click elsewhere", "popup", lambda x, program, view: x.click(*at(x, program, ELSEWHERE))),
    # Snap to Grid, by its mnemonic: a choice that changes nothing on the page.
    ("the popup by a choice", "popup", lambda x, program, view: x.key("s")),
]


def case_click_after_menu(args, x):
    program, view = open_page(args, x)
    for n, (closed, how, close) in enumerate(CLOSERS):
        for then in ("click", "right-click"):
            # Nothing selected to begin with: a click beside the page.
            x.click(*at(x, program, ELSEWHERE))
            plain = view.picture()
            menu = open_menu_by_click(x, program, view, how)
            close(x, program, view)
            check(wait_until(lambda: menu not in program.windows(), 10), "%s: it closes" % closed)
            if then == "click":
                button = BUTTONS[n % len(BUTTONS)]
                x.click(*view.screen((button[0] + 40, button[1] + 12)))
                framed = wait_until(lambda: view.changes(plain, view.picture()), 5)
                check(framed and inside(framed, around(*button)),
                      "after %s, the first click selects the button at %r: changes %r" % (closed, button, framed))
            else:
                before = program.windows()
                x.click(*view.screen(EMPTY_SPOT), button=3)
                popup = new_window(x, program, before, 5)
                check(popup, "after %s, the first right-click opens the popup menu" % closed)
                x.wait_still(popup)
                if n == 0:
                    shot(args, x, "click-after-menu-popup")
                x.key("Escape")
                check(wait_until(lambda: popup not in program.windows(), 10), "Escape closes the popup")
            print("after %s: the %s acts" % (closed, then))
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


# ---- a tip that goes ------------------------------------------------------------------------------

def status_strip(x, program):
    """The status bar's panes right of its message pane (the position pane follows the pointer)."""
    gx, gy, gw, gh = x.geometry(program.window)
    return gx + gw // 2, gy + gh - 22, gw // 2 - 20, 18


def show_tip(x, program, view, button):
    """Rests the pointer on a button until its tip shows; returns the tip's window. The first move onto
    the button readies the tip, the next one (sent once the position pane showed the first was taken)
    brings it up."""
    before = program.windows()
    rest = view.screen((button[0] + 40, button[1] + 12))
    strip = status_strip(x, program)
    last = x.wait_still(strip)
    x.move_mouse(rest[0] - 3, rest[1])
    check(wait_until(lambda: x.pixels(*strip) != last, 10), "the position pane follows the pointer onto the button")
    x.move_mouse(*rest)
    tip = new_window(x, program, before, 15)
    check(tip, "the button's tip shows")
    x.wait_still(tip)
    return tip


TOOLBAR_BUTTON = (44, 31)  # the main toolbar's Open button (window coordinates)


def show_toolbar_tip(x, program, settled):
    """Rests the pointer on the main toolbar's Open button until its tip shows; returns the tip's window.
    `settled` are the program's windows while no tip or menu shows: a tip that came while the pointer
    rested on the button goes once the pointer left, and is waited for first."""
    check(wait_until(lambda: set(program.windows()) <= set(settled), 5),
          "no tip shows once the pointer left the toolbar")
    before = program.windows()
    rest = at(x, program, TOOLBAR_BUTTON)
    x.move_mouse(rest[0] - 3, rest[1])
    x.move_mouse(*rest)
    tip = new_window(x, program, before, 15)
    check(tip, "the toolbar button's tip shows")
    x.wait_still(tip)
    return tip


# Where the pointer goes, or what opens, after a tip showed.
AWAY = [
    ("the pointer moves onto the menu bar", lambda x, program: x.move_mouse(*at(x, program, EDIT_TITLE))),
    ("the pointer leaves for the desktop", lambda x, program: x.move_mouse(x.size[0] - 5, x.size[1] - 5)),
    ("a menu opens by its key, the pointer kept on the button", lambda x, program: x.key("alt+v")),
]


def case_tip_goes(args, x):
    program, view = open_page(args, x)
    for n, (what, away) in enumerate(AWAY):
        tip = show_tip(x, program, view, BUTTONS[n % len(BUTTONS)])
        if n == 0:
            shot(args, x, "tip-goes-shown")
        before = [w for w in program.windows() if w != tip]
        away(x, program)
        check(wait_until(lambda: tip not in program.windows(), 5), "the tip goes when %s" % what)
        print("the tip goes when %s" % what)
        menus = [w for w in program.windows() if w not in before]
        if menus:
            shot(args, x, "tip-goes-menu")
            x.key("Escape", "Escape")
            check(wait_until(lambda: not [w for w in program.windows() if w in menus], 10), "Escape closes the menu")
        x.move_mouse(*at(x, program, ELSEWHERE))
    # A toolbar button's tip comes back after a menu opened by its key closed, whether one Escape left
    # the menu bar with its title selected or a second one left the menu bar too.
    settled = program.windows()
    for escapes in (2, 1):
        tip = show_toolbar_tip(x, program, settled)
        if escapes == 2:
            shot(args, x, "tip-goes-toolbar")
        before = [w for w in program.windows() if w != tip]
        x.key("alt+f")
        menu = new_window(x, program, before, 10)
        check(menu, "Alt+F opens the File menu")
        check(wait_until(lambda: tip not in program.windows(), 5), "the toolbar's tip goes when the menu opens")
        x.wait_still(menu)
        x.key(*["Escape"] * escapes)
        check(wait_until(lambda: menu not in program.windows(), 10), "Escape closes the menu")
        x.move_mouse(*at(x, program, ELSEWHERE))
        tip = show_toolbar_tip(x, program, settled)
        print("the toolbar button's tip comes back after the menu closed by %d Escape" % escapes)
        if escapes == 1:
            shot(args, x, "tip-goes-toolbar-after-menu")
        x.move_mouse(*at(x, program, ELSEWHERE))
        check(wait_until(lambda: tip not in program.windows(), 5), "the toolbar's tip goes when the pointer leaves")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


# ---- the keyboard after a modal window -----------------------------------------------------------

# Modal windows the menus open for the selected touch panel: what, the menu's key, the item's key.
MODAL_WINDOWS = [
    ("Device > Read From Device (the search list)", "d", "r"),
    ("File > Options (a property sheet)", "f", "t"),
    ("Help > About", "h", "a"),
    ("File > Open (a file dialog)", "f", "o"),
    ("Device > Delete device (a question box, Escape answers No)", "d", "d"),
    ("Device > Scene Edit (a sheet that reads the panel's scenes)", "d", "e"),
    ("Device > New device", "d", "w"),
    ("Device > Update Firmware", "d", "u"),
    ("View > Grid Settings", "v", "i"),
    ("File > Print Setup (the print dialog)", "f", "u"),
]


def open_project(args, x, kind):
    """The program on a project the project tool makes, its window placed as the editors' tests place it."""
    project = os.path.join(x.tmp, kind + ".qnp")
    r = subprocess.run([args.project_tool, kind, project], capture_output=True, text=True)
    check(r.returncode == 0, "the project is made: %s" % r.stderr.strip())
    program = Program(x, args, arguments=[project])
    check(program.wait_title(r"^%s(\.qnp)? - Kestrune$" % kind), "the project opens: %r" % program.title())
    x.xdo("windowsize", "--sync", program.window, WINDOW[2], WINDOW[3])
    x.xdo("windowmove", "--sync", program.window, WINDOW[0], WINDOW[1])
    x.wait_placed(program.window)
    x.activate(program.window)
    x.wait_still(program.window)
    return program


def case_focus_after_modal(args, x):
    program = open_project(args, x, "make")
    # The panel's item, clicked: the tree has the keyboard. Below it, the IR device's item.
    select_panel(x, program)
    second = (TREE_PANEL[0], TREE_PANEL[1] + 16)
    for n, (what, menu, item) in enumerate(MODAL_WINDOWS):
        before = program.windows()
        dropped = open_menu(x, program, menu)
        x.key(item)
        window = wait_until(lambda: [w for w in program.windows() if w not in before and w != dropped], 15)
        check(window, "%s: a window opens" % what)
        window = window[0]
        check(x.wait_active(window), "%s: it takes the keyboard" % what)
        x.wait_still(window)
        if n < 2:
            shot(args, x, "focus-after-modal-%d" % n)
        x.key("Escape")
        check(wait_until(lambda: not [w for w in program.windows() if w not in before], 15),
              "%s: Escape closes it" % what)
        check(x.wait_active(program.window), "%s: the main window is active again" % what)
        x.key("Down")
        check(wait_until(lambda: selected_at(x, program, second), 5),
              "%s: closed, Down moves the tree's selection to the next device" % what)
        x.key("Up")
        check(wait_until(lambda: selected_at(x, program, TREE_PANEL), 5), "%s: Up moves it back" % what)
        print("%s: the tree has the keyboard again" % what)
    shot(args, x, "focus-after-modal-end")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def view_menu(x, program):
    """The View menu dropped by its key: its picture, then closed."""
    menu = open_menu(x, program, "v")
    where = x.geometry(menu)
    picture = x.pixels(*where)
    x.key("Escape", "Escape")
    check(wait_until(lambda: menu not in program.windows(), 5), "Escape closes the View menu")
    return where, picture


def changed_columns(a, b, width):
    """The left and right x (from the picture's left) of the pixels that differ, or None."""
    columns = [i // 4 % width for i in range(0, min(len(a), len(b)), 4) if a[i:i + 3] != b[i:i + 3]]
    return (min(columns), max(columns)) if columns else None


def case_view_grid_check(args, x):
    program, view = open_page(args, x)
    x.click(*at(x, program, ELSEWHERE))  # nothing selected on the page
    where, off = view_menu(x, program)
    page_off = view.picture()
    # View > View Grid by its mnemonic: the grid shows on the page.
    open_menu(x, program, "v")
    x.key("r")
    check(wait_until(lambda: view.picture() != page_off, 10), "View Grid shows the grid on the page")
    shown, on = view_menu(x, program)
    check(shown == where, "the View menu drops where it did")
    columns = changed_columns(off, on, where[2])
    check(columns and columns[1] < 24, "the View menu shows a check mark by View Grid while the grid is on "
          "(the menu's pixels that changed lie in columns %r)" % (columns,))
    # As the page's popup shows it.
    before = program.windows()
    x.click(*view.screen(EMPTY_SPOT), button=3)
    popup = new_window(x, program, before, 10)
    check(popup, "the page's popup menu opens")
    x.wait_still(popup)
    shot(args, x, "view-grid-popup")
    x.key("Escape")
    check(wait_until(lambda: popup not in program.windows(), 5), "Escape closes the popup")
    menu = open_menu(x, program, "v")
    shot(args, x, "view-grid-menu")
    x.key("r")
    check(wait_until(lambda: menu not in program.windows(), 5), "View Grid closes the menu")
    check(wait_until(lambda: view.picture() == page_off, 10), "View Grid again takes the grid off the page")
    _, again = view_menu(x, program)
    check(again == off, "the check mark goes with the grid")
    print("the View menu's View Grid shows the grid's state")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def case_access_keys(args, x):
    program = Program(x, args, profile={"DIRSettings": {"LearnAcqTimeout": 5}})
    sheet = open_options(x, program)
    # General, Timing, Requester, Connection, then IR Options.
    x.key("ctrl+Next", "ctrl+Next", "ctrl+Next", "ctrl+Next")
    x.wait_still(sheet)
    x.key("alt+q")
    x.type_text("9")
    x.wait_still(sheet)
    shot(args, x, "access-keys-ir-options")
    x.key("alt+a")
    check(wait_until(lambda: read_dword(program.config, "DIRSettings", "LearnAcqTimeout") == 9, 10),
          "Alt+Q reaches the acquisition time-out and Alt+A applies it: DIRSettings/LearnAcqTimeout is %r"
          % read_dword(program.config, "DIRSettings", "LearnAcqTimeout"))
    check(sheet in program.windows(), "Apply leaves the sheet open")
    x.key("Escape")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Escape closes the sheet")
    print("the IR Options page's keys reach its field and the sheet's Apply")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def open_context_menu(x, program, how, row):
    """The tree's context menu opened by a right click on the row or by a key: its window, once drawn."""
    before = program.windows()
    if how == "a right click":
        x.click(*at(x, program, row), button=3)
        # Away from the menu, so that no entry is lit under the pointer.
        x.move_mouse(*at(x, program, (700, 700)))
    else:
        x.key(how)
    menu = new_window(x, program, before, 10)
    check(menu, "%s opens a menu" % how)
    x.wait_still(menu)
    return menu


def case_tree_keys(args, x):
    program = open_project(args, x, "make")
    select_panel(x, program)
    # The panel's item, then its first file (the branch opened by the keypad's plus).
    file_row = (TREE_PANEL[0] + 20, TREE_PANEL[1] + 16)
    for n, (what, row) in enumerate((("the touch panel's item", TREE_PANEL), ("its first file", file_row))):
        if n == 1:
            x.key("KP_Add", "Down")
            check(wait_until(lambda: selected_at(x, program, file_row), 10), "Down selects the panel's first file")
        menu = open_context_menu(x, program, "a right click", row)
        gx, gy, gw, gh = x.geometry(menu)
        clicked = x.pixels(gx, gy, gw, gh)
        x.key("Escape")
        check(wait_until(lambda: menu not in program.windows(), 5), "Escape closes the right click's menu")
        for how in ("Menu", "shift+F10"):
            menu = open_context_menu(x, program, how, row)
            mx, my, mw, mh = x.geometry(menu)
            if n == 0 and how == "Menu":
                shot(args, x, "tree-keys-menu")
            check((mw, mh) == (gw, gh) and x.pixels(mx, my, mw, mh) == clicked,
                  "%s: %s opens the menu the right click opens" % (what, how))
            ix, iy = at(x, program, row)
            check(abs(my - (iy + 8)) <= 12 and ix - 80 <= mx <= ix + 40,
                  "%s: %s opens it at the item (%d, %d), not at %r" % (what, how, ix, iy, (mx, my)))
            x.key("Escape")
            check(wait_until(lambda: menu not in program.windows(), 5), "Escape closes the menu")
            print("%s: %s opens its menu" % (what, how))
    # F2 on the panel's item opens its label; Escape leaves it, Enter keeps what is typed.
    x.key("Up", "KP_Subtract")
    check(wait_until(lambda: selected_at(x, program, TREE_PANEL), 10), "Up selects the panel again")
    lx, ly = at(x, program, TREE_PANEL)
    label = (lx - 40, ly - 8, 150, 16)
    plain = x.wait_still(label)
    x.key("F2")
    check(wait_until(lambda: x.pixels(*label) != plain, 10), "F2 opens the panel's label")
    shot(args, x, "tree-keys-f2")
    x.type_text("Not kept")
    x.key("Escape")
    check(wait_until(lambda: x.pixels(*label) == plain, 10), "Escape closes the label unchanged")
    # The main view shows the selected device by its name: it shows the name typed once the label closes.
    wx, wy, ww, wh = x.geometry(program.window)
    middle = (wx + ww // 2 - 150, wy + wh // 2 - 60, 400, 160)
    named = x.wait_still(middle)
    x.key("F2")
    check(wait_until(lambda: x.pixels(*label) != plain, 10), "F2 opens the label again")
    x.type_text("Lobby panel")
    x.key("Return")
    x.wait_still(label)
    check(wait_until(lambda: x.pixels(*middle) != named, 10), "the main view shows the panel's new name")
    x.wait_still(middle)
    shot(args, x, "tree-keys-renamed")
    project = os.path.join(x.tmp, "make.qnp")
    before = os.stat(project).st_ino
    x.key("ctrl+s")
    check(wait_until(lambda: os.stat(project).st_ino != before, 10), "Ctrl+S saves the project")
    with open(project, "rb") as f:
        saved = f.read()
    check(b"Lobby panel" in saved and b"Not kept" not in saved, "the project keeps the name typed after F2")
    print("F2 renames the touch panel")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


CASES = {
    "damaged-start": case_damaged_start,
    "click-after-menu": case_click_after_menu,
    "tip-goes": case_tip_goes,
    "focus-after-modal": case_focus_after_modal,
    "tree-keys": case_tree_keys,
    "view-grid-check": case_view_grid_check,
    "access-keys": case_access_keys,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--project-tool", required=True)
    return run_case(parser, CASES)


if __name__ == "__main__":
    sys.exit(main())
