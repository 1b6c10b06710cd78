#!/usr/bin/env python3
"""A modal sheet over the real program, under a virtual X display with a
window manager, driven by real key and mouse events (XTEST, through xdotool),
against the simulated network of the run command (its devices hold the
commissioned site's content).

    modal_input.py --kestrune PATH --sim PATH --project-tool PATH [--shots DIR]

The touch panel 207 box 2 is read into the project and its files loaded; its
first page, Lobby, is opened in the main view and the widget sheet of its
"Cleaning" button is opened with a double click. While the sheet is up, a
click on the second page in the Project tree, the Down key and a click on a
floating toolbar change nothing behind it: the tree keeps its selection and
the view its page, and the sheet keeps the keyboard. The button's title is
retyped in the sheet and OK pressed: the saved project holds the new title in
the first page, and the other pages as the panel gave them.

server-gone: the panel's files are being loaded through the communications
server when the server goes away. The program says so in one box, shown as
any box of its own (the loading goes on without the program's own thread),
which a click on its OK button closes and which says what to do; the rest of
the loading ends without another box, its outcome in the status bar, and the
program then answers clicks: its File menu opens under the pointer.

The communications server of the next cases is a faulty one of the tests'
own (tests/support/fault_server.py) in front of the simulated network's:
server-stall: it hangs in the middle of a frame while the panel's files are
loaded: one box says that the server did not answer and that the next
command asks it again, no message blames the panel, the loading ends in the
status bar, and the first click on the menu bar and Alt+V after the box each
open their menu.
server-pause: it stops for a while (reads and sends nothing) at the request
for the panel's fourth file: one box says that it did not answer and names
every file from that one on; once it goes on, the next
Load All reaches it and ends with every transfer done, without a box. Then
it drops one call in the middle of a Load All and answers again after it:
with no key pressed, the transfers left find it again and read their files,
and the box names only the few that met the silence.
server-garbage: it sends what is no frame of its protocol: the box says so,
and not that the server closed the connection.
announced-long: every file the panel sends is announced as longer than a
project file can hold: one box names every file not read and the true cause,
no refusal; a file the panel lists and the project did not read shows the
page that says so and how to read it.
announced-short: every file is announced as 64 bytes, less than it holds:
one box names every file, none is told or kept as read; a file list announced
short is not taken either. Then a file list comes whole but damaged: one box
says what is wrong with it, and no file is read.
server-closes: it closes the connection while the files are loaded: one box
says so, naming every transfer left undone; a Read From Device after it says once, in one box, that nothing was
done because the server was lost, and blames no device.
device-stops: the server works, but no file block of the panel reaches the
program (a device that announces its files and then sends nothing): loading
all files ends in one box that names the files not read.
exit-stops: while that loading runs, the window is closed; behind the question
about the running transfers the loading ends, every file failing: "Yes" to
stopping the transfers brings the question about the changed project next,
and no box about the transfers that were stopped.
diagnostics: Device > Diagnostics of the panel reads its port status; the
panel answers, so no box says that it did not answer.
log-full: packets are logged into a folder that fills up (the program runs
with a limit on the size of the files it writes, the way a full disk refuses
the next bytes, and the limit's signal left as it ends a process): one box names the folder and the cause, the log file holds
only whole lines, more packets bring no other box; with room again the log
takes up again, and when it fills once more one box says so again.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from outcomes_input import Told  # noqa: E402
from real_input import (Failure, Program, answer_box, boxes_of, check, float_bar, new_window, save_as, said,  # noqa: E402
                        shot, run_case)
from run_network import Screen, page_origin  # noqa: E402
from xsession import SKIP, XSession, wait_until  # noqa: E402
from fault_server import FaultServer  # noqa: E402

PANEL = "207:2"
WINDOW = (10, 30, 1200, 900)     # where the main window is placed, and its size
TREE_PANEL = (85, 165)           # the panel's row, the first of the device tree, from the window's top left
# The row's image: a click there selects the panel and never opens its label for renaming (a click on the
# label of the row already selected does, once the tree has the keyboard, as after a closed dialog).
TREE_PANEL_IMAGE = (31, 165)
TREE_STRIP = (74, 156, 60, 600)  # the labels of the tree's rows, below the Project bar's caption and right of their icons
TREE_FOOT = (60, 760)            # below the tree's last row
CONTROLS_GRIPPER = (4, 117)      # the gripper of the Controls toolbar, the fourth row under the menu
# The middle of the Lobby page's third preset button, "Cleaning": the preset
# buttons sit at (10, 42), 104 x 30, 36 apart.
CLEANING = (62, 42 + 2 * 36 + 15)
NEW_TITLE = "Cleaning X"


class SimLog:
    """The simulated network's lines (sign-ons, files read and written), gathered as they come."""

    def __init__(self, process):
        self.lines = []
        self.lock = threading.Lock()

        def drain():
            for raw in process.stdout:
                with self.lock:
                    self.lines.append(raw.decode(errors="replace").strip())
        threading.Thread(target=drain, daemon=True).start()

    def wait(self, wanted, what, timeout=60):
        def done():
            with self.lock:
                return all(w in self.lines for w in wanted)
        check(wait_until(done, timeout), "%s: %r" % (what, self.lines[-10:]))


def view_area(x, window):
    """The main view, right of the tree and between the bars (one toolbar row floats) and the status bar."""
    gx, gy, gw, gh = x.geometry(window)
    return (gx + 210, gy + 120, gw - 230, gh - 150)


def at(x, program, point):
    gx, gy, _, _ = x.geometry(program.window)
    return gx + point[0], gy + point[1]


def selected_rows(x, program):
    """The rows of the tree that show the selection's dark blue, by their middle's y from the window's top."""
    left, top, width, height = TREE_STRIP
    gx, gy, _, _ = x.geometry(program.window)
    picture = x.pixels(gx + left, gy + top, width, height)
    rows = set()
    for i in range(0, len(picture), 4):
        if picture[i] > 100 and picture[i + 1] < 80 and picture[i + 2] < 80:
            rows.add(top + (i // 4) // width)
    if not rows:
        return []
    # Runs of rows make one item each.
    out, run = [], [min(rows)]
    for y in sorted(rows)[1:]:
        if y == run[-1] + 1:
            run.append(y)
        else:
            out.append((run[0] + run[-1]) // 2)
            run = [y]
    out.append((run[0] + run[-1]) // 2)
    return out


def select_by_name(x, program, name):
    """Types an item's name in the focused tree; returns the y of the row it selects, another than the one
    selected before: the row selected before stays so until the tree has taken what is typed."""
    before = selected_rows(x, program)
    time.sleep(1.2)  # the tree takes what is typed after a second's pause as a new search
    x.type_text(name)
    check(wait_until(lambda: (lambda r: len(r) == 1 and r != before)(selected_rows(x, program)), 10),
          "typing %s selects one other row of the tree: %r, %r before" % (name, selected_rows(x, program), before))
    x.wait_still(program.window)
    rows = selected_rows(x, program)
    check(len(rows) == 1, "typing %s selects one row of the tree: %r" % (name, rows))
    return rows[0]


def tool(args, *argv):
    r = subprocess.run([args.project_tool] + [str(a) for a in argv], capture_output=True, text=True)
    check(r.returncode == 0, "the project tool %s: %s" % (argv[0], r.stderr.strip()))
    return r.stdout.strip()


def page_of(args, project, name):
    return bytes.fromhex(tool(args, "dump", project, 207, 2, name))


def start_network(args, x):
    """The simulated network with the commissioned site's content, serving the program as its communications
    server; its state folder and log."""
    content = os.path.join(os.path.dirname(args.sim), "content")
    if not os.path.isdir(content):
        print("skipped: this build made no content for the simulated network")
        sys.exit(SKIP)
    state = os.path.join(x.tmp, "network")
    socket = os.path.join(x.tmp, "server.sock")
    sim = x.start_devices([args.sim, "--server", socket, "--state", state, "--seed", content, "--quiet"],
                  stdout=subprocess.PIPE)
    log = SimLog(sim)
    check(wait_until(lambda: os.path.exists(socket), 15), "the simulated network serves")
    return sim, state, log


def widget_place(page, title):
    """The x, y, width and height of the widget record whose title starts with the text: the title starts at
    byte 46 of a version-1 record and 38 of a version-2 one (after its block head); the place is at 12-19."""
    at = page.find(title)
    for start in (at - 46, at - 38):
        tag = page[start:start + 6] if at >= 0 and start >= 0 else b""
        if tag[:1] == b"<" and tag[5:6] == b">" and (start == at - 46) == (tag[4:5] != b"2"):
            return tuple(int.from_bytes(page[start + i:start + i + 2], "big") for i in (12, 14, 16, 18))
    return None


def case_page_sheet(args, x):
    _, state, log = start_network(args, x)
    screen = Screen(x.display)
    try:
        run(args, x, screen, log, state)
    finally:
        screen.close()


def start_program(args, x, env=None):
    """The program with the panel preset for Read From Device, placed and drawn."""
    program = Program(x, args, profile={"Loader": {"DeviceCode": 207, "Box": 2, "ReadEECfg": 1,
                                                   "LoadFileData": 0}}, env=env)
    x.xdo("windowsize", "--sync", program.window, WINDOW[2], WINDOW[3])
    x.xdo("windowmove", "--sync", program.window, WINDOW[0], WINDOW[1])
    x.wait_placed(program.window)
    x.activate(program.window)
    x.wait_still(program.window)
    return program


def read_panel(x, program, log):
    """Device > Read From Device...: the search dialog preset with the panel; OK adds it with its files' list."""
    before = program.windows()
    x.key("alt+d")
    menu = new_window(x, program, before, 10)
    check(menu, "Alt+D opens the Device menu")
    x.key("r")
    search = new_window(x, program, before, 10, name="Search-List devices")
    check(search, "Read From Device opens the search dialog")
    check(wait_until(lambda: x.active_window() == search, 10), "the search dialog has the keyboard")
    x.key("Return")
    log.wait(["%s read directory" % PANEL, "%s read its EEPROM" % PANEL], "the panel's files are listed")


def run(args, x, screen, log, state):
    program = start_program(args, x, env={"KESTRUNE_DEBUG": "1"})
    program.told = Told(program)
    # What the program tells is read all the while: a pipe left unread fills while the files load, and the
    # program would then wait on it.
    def pump():
        while program.process.poll() is None:
            program.told.pump(0.5)
    threading.Thread(target=pump, daemon=True).start()
    read_panel(x, program, log)
    # Device > Load All Files from Device, with the panel selected.
    x.click(*at(x, program, TREE_PANEL_IMAGE))
    check(wait_until(lambda: selected_rows(x, program), 10), "the panel is selected in the tree")
    files = sorted(os.listdir(os.path.join(state, PANEL.replace(":", "-"), "files")))
    check("PAGE0003PAG_" in files, "the panel holds its pages: %r" % files)
    before = program.windows()
    x.key("alt+d")
    check(new_window(x, program, before, 10), "Alt+D opens the Device menu")
    x.key("l")
    log.wait(["%s read %s" % (PANEL, f) for f in files], "the panel's files are read", 90)
    x.wait_still(program.window)
    # The Controls toolbar dragged away by its gripper to the view's lower right floats there in a window of
    # its own (the tree moves up). The program places that window itself, as it has no frame of the window
    # manager's: the drag, not the window manager, takes it out of the way.
    gx, gy, _, _ = x.geometry(program.window)
    floating = float_bar(x, program, (gx + CONTROLS_GRIPPER[0], gy + CONTROLS_GRIPPER[1]), (gx + 940, gy + 760),
                         "the Controls bar")
    # The pages' rows: the tree's empty foot clicked for the keyboard (a click on the selected panel
    # would edit its label), the panel opened, each page found by typing its name.
    x.click(*at(x, program, TREE_FOOT))
    x.key("Home", "Right")
    rows = {n: select_by_name(x, program, "PAGE000%d" % n) for n in (1, 2, 3)}
    check(rows[1] < rows[2] < rows[3], "the pages are listed in order: %r" % rows)
    # Lobby, clicked in the tree, in the main view.
    x.click(gx + TREE_PANEL[0], gy + rows[1])
    origin = wait_until(lambda: page_origin(screen, view_area(x, program.window)), 15)
    check(origin, "the first page shows in the main view")
    x.wait_still(program.window)
    # The Cleaning button's sheet, opened with a double click.
    before = program.windows()
    x.xdo("mousemove", origin[0] + CLEANING[0], origin[1] + CLEANING[1], "click", "--repeat", 2, "--delay", 80, 1)
    sheet = new_window(x, program, before, 10, name="Button Properties")
    check(sheet, "a double click on Cleaning opens its sheet")
    check(wait_until(lambda: x.active_window() == sheet, 10), "the sheet has the keyboard")
    x.wait_still(sheet)
    shot(args, x, "page-sheet-open")
    tree = (gx + TREE_STRIP[0], gy + TREE_STRIP[1], TREE_STRIP[2], TREE_STRIP[3])
    # The part of the view left of the sheet, where the page's title and buttons show.
    vx, vy, _, vh = view_area(x, program.window)
    view = (vx, vy, x.geometry(sheet)[0] - 20 - vx, vh)
    fx, fy, fw, fh = x.geometry(floating)
    behind = [("a click on the second page in the tree", lambda: x.click(gx + TREE_PANEL[0], gy + rows[2])),
              ("the Down key", lambda: x.key("Down")),
              ("a click on the floating Controls bar", lambda: x.click(fx + 14, fy + fh - 14))]
    for what, act in behind:
        tree_before, view_before = x.pixels(*tree), x.pixels(*view)
        act()
        check(wait_until(lambda: x.active_window() == sheet, 10),
              "after %s the sheet keeps the keyboard, not %r" % (what, x.name_of(x.active_window())))
        x.wait_still(program.window)
        # The tree shows its selection (the first page) as it did: nothing else is selected or opened.
        check(x.pixels(*tree) == tree_before, "after %s the tree is as it was" % what)
        check(x.pixels(*view) == view_before, "after %s the main view still shows the first page" % what)
        check(set(program.windows()) == set(before + [sheet]), "after %s no window came or went" % what)
    shot(args, x, "page-sheet-held")
    # The title retyped in the sheet's General page.
    x.key("Home", "shift+End")
    x.type_text(NEW_TITLE)
    seeded = os.path.join(state, PANEL.replace(":", "-"), "files")
    with open(os.path.join(seeded, "PAGE0001PAG_"), "rb") as f:
        placed = widget_place(f.read(), b"Cleaning")
    check(placed, "the panel's first page holds the Cleaning button")
    # On the Position page an X Position the page cannot take, then OK: the sheet stays, one box names the
    # field, its text and its range, and the keyboard is back on the field with its text selected, so that
    # what is typed next replaces it.
    x.key("ctrl+Tab")
    x.key("alt+x")
    for typed in ("999", "70000"):
        if typed == "999":
            x.key("End", *["BackSpace"] * 6)
        x.type_text(typed)
        x.wait_still(sheet)
        told = len(program.told.messages)
        x.key("Return")
        box = wait_until(lambda: boxes_of(x, program), 15)
        check(box, "OK with X Position %s brings a box: the windows %r" % (typed, [x.name_of(w) for w in program.windows()]))
        wanted = 'the X Position "%s" is not a number it can take (0 to 320).' % typed

        def told_it():
            return any(wanted in m for m in program.told.messages[told:])
        check(wait_until(told_it, 10), "the box says %r: %r" % (wanted, program.told.messages[told:]))
        x.wait_still(box[0])
        shot(args, x, "page-sheet-refused-%s" % typed)
        check(sheet in program.windows(), "the sheet stays behind the box")
        x.key("Return")
        check(wait_until(lambda: box[0] not in program.windows(), 10), "Enter closes the box")
        check(wait_until(lambda: x.active_window() == sheet, 10), "the sheet has the keyboard again")
        x.wait_still(sheet)
    check(len([m for m in program.told.messages if "X Position" in m]) == 2, "one box each time: %r"
          % program.told.messages)
    # The place it had, typed back over the selected text, and OK.
    x.type_text(str(placed[0]))
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "OK closes the sheet")
    check(wait_until(lambda: x.active_window() == program.window, 10), "the main window has the keyboard again: %r" %
          x.name_of(x.active_window()))
    x.wait_still(program.window)
    shot(args, x, "page-sheet-applied")
    project = os.path.join(x.tmp, "site.qnp")
    x.activate(program.window)
    save_as(x, program, project)
    first = page_of(args, project, "PAGE0001PAG_")
    check(NEW_TITLE.encode() in first, "the first page holds the new title")
    check(widget_place(first, NEW_TITLE.encode()) == placed, "the button keeps its place %r: %r"
          % (placed, widget_place(first, NEW_TITLE.encode())))
    for name, kept in (("PAGE0002PAG_", None), ("PAGE0003PAG_", b"All on")):
        with open(os.path.join(seeded, name), "rb") as f:
            original = f.read()
        page = page_of(args, project, name)
        check(page == original, "%s is as the panel gave it" % name)
        check(kept is None or kept in page, "%s keeps its %r button" % (name, kept))


FILE_MENU = (18, 10)  # the File menu's title in the menu bar, from the window's top left
GONE = "The communications server closed the connection."


def ok_button(x, box):
    """The middle of a box's only button, at the foot of the box, in the middle."""
    bx, by, bw, bh = x.geometry(box)
    return bx + bw // 2, by + bh - 22


def case_server_gone(args, x):
    sim, state, log = start_network(args, x)
    program = start_program(args, x, env={"KESTRUNE_DEBUG": "1"})
    program.told = Told(program)
    read_panel(x, program, log)
    x.click(*at(x, program, TREE_PANEL_IMAGE))
    check(wait_until(lambda: selected_rows(x, program), 10), "the panel is selected in the tree")
    files = sorted(os.listdir(os.path.join(state, PANEL.replace(":", "-"), "files")))
    program.told.pump(0.5)
    since, status = len(program.told.messages), len(program.told.status)
    # The server stops answering before the loading begins, so that the loading is under way, its first
    # request waiting for the answer, when the server goes.
    os.kill(sim.pid, signal.SIGSTOP)
    before = program.windows()
    x.key("alt+d")
    check(new_window(x, program, before, 10), "Alt+D opens the Device menu")
    x.key("l")
    program.told.wait_status(r"reading .*more waiting", 20, status)
    sim.kill()
    sim.wait()
    boxes = wait_until(lambda: boxes_of(x, program), 20)
    check(boxes, "a box says that the server went")
    said(program, re.escape(GONE), since, 20)
    box = boxes[0]
    x.wait_still(box)
    shot(args, x, "server-gone-told")
    x.click(*ok_button(x, box))
    check(wait_until(lambda: box not in program.windows(), 10), "a click on OK closes the box")
    # What else the failed loading says comes box after box, until the status bar says how the loading
    # ended; each box is closed with a click on OK.
    ended = lambda: any(re.search("transfers not done", s) for s in program.told.status[status:])  # noqa: E731
    deadline = time.monotonic() + 90
    while time.monotonic() < deadline:
        more = wait_until(lambda: boxes_of(x, program) or (program.told.pump(0.05) or ended()), 60)
        if more is True:
            if not wait_until(lambda: boxes_of(x, program), 2):
                break
            continue
        check(more, "the loading ends: %r" % program.told.status[status:])
        x.wait_still(more[0])
        x.click(*ok_button(x, more[0]))
        check(wait_until(lambda: more[0] not in program.windows(), 10), "a click on OK closes the next box")
    check(ended() and not boxes_of(x, program), "the loading ended: %r" % program.told.status[status:])
    program.told.pump(0.5)
    told = program.told.messages[since:]
    check(len(told) == 1 and GONE in told[0] and "Start Kestrune again" in told[0],
          "the server's going is told once, with what to do, and nothing else: %r" % told)
    # The program answers clicks: its File menu opens under the pointer and Escape closes it.
    before = program.windows()
    x.click(*at(x, program, FILE_MENU))
    menu = new_window(x, program, before, 10)
    check(menu, "a click on File opens its menu: %r" % told)
    x.wait_still(menu)
    shot(args, x, "server-gone-menu")
    x.key("Escape")
    check(wait_until(lambda: menu not in program.windows(), 10), "Escape closes the menu")
    # Ended as the desktop ends it: the project with the panel added is not saved.
    program.process.send_signal(signal.SIGTERM)
    question = wait_until(lambda: boxes_of(x, program), 10)
    check(question, "the program asks before it drops the project")
    answer_box(x, program, question[0], "n")
    check(program.wait_exit() == 0, "the program ends")


STALLED = "The communications server did not answer in time."
BLAMED = re.compile(r"Touch Panel Box 2 (did not answer|stopped answering)")


def start_faulty(args, x, options=None):
    """The simulated network behind the tests' faulty server; the program connected to the faulty one, the
    panel read into the project and selected in the tree."""
    sim, state, log = start_network(args, x)
    proxy = FaultServer(os.path.join(x.tmp, "faulty.sock"), os.path.join(x.tmp, "server.sock"))
    program = Program(x, args, profile={"Loader": {"DeviceCode": 207, "Box": 2, "ReadEECfg": 1, "LoadFileData": 0},
                                        "Options": options or {}},
                      env={"KESTRUNE_SERVER": proxy.listen_path, "KESTRUNE_DEBUG": "1"})
    x.xdo("windowsize", "--sync", program.window, WINDOW[2], WINDOW[3])
    x.xdo("windowmove", "--sync", program.window, WINDOW[0], WINDOW[1])
    x.wait_placed(program.window)
    x.activate(program.window)
    x.wait_still(program.window)
    program.told = Told(program)
    read_panel(x, program, log)
    x.click(*at(x, program, TREE_PANEL_IMAGE))
    check(wait_until(lambda: selected_rows(x, program), 10), "the panel is selected in the tree")
    program.told.pump(0.5)
    return proxy, program, state


def load_all(x, program):
    before = program.windows()
    x.key("alt+d")
    check(new_window(x, program, before, 10), "Alt+D opens the Device menu")
    x.key("l")


def close_box(x, program, box):
    x.wait_still(box)
    x.click(*ok_button(x, box))
    check(wait_until(lambda: box not in program.windows(), 10), "a click on OK closes the box")


def no_more_boxes(x, program, since, wanted, blamed=False):
    """Nothing marks a box that does not come: a while for a wrong one to show."""
    time.sleep(1.5)
    program.told.pump(0.5)
    told = program.told.messages[since:]
    check(not boxes_of(x, program) and len(told) == wanted, "no other box: %r" % told)
    check(blamed or not any(BLAMED.search(m) for m in told), "no message blames the panel: %r" % told)


def menu_opens(args, x, program, how, name):
    before = program.windows()
    if how == "click":
        x.click(*at(x, program, FILE_MENU))
    else:
        x.key(how)
    menu = new_window(x, program, before, 10)
    check(menu, "%s opens its menu" % how)
    x.wait_still(menu)
    shot(args, x, name)
    x.key("Escape")
    check(wait_until(lambda: menu not in program.windows(), 10), "Escape closes the menu")


def one_loss_box(args, x, program, since, status, text, name, advice="Start Kestrune again"):
    box = wait_until(lambda: boxes_of(x, program), 30)
    check(box, "a box says that the server was lost")
    message = said(program, re.escape(text), since, 20)
    check(advice in message and "faulty.sock" in message,
          "the box names the server and what to do: %r" % message)
    x.wait_still(box[0])
    shot(args, x, name)
    close_box(x, program, box[0])
    program.told.wait_status(r"transfers? not done", 60, status)
    no_more_boxes(x, program, since, 1)
    return message


def leave(program, x):
    """Ended as the desktop ends it: the changed project is not saved."""
    program.process.send_signal(signal.SIGTERM)
    question = wait_until(lambda: boxes_of(x, program), 10)
    check(question, "the program asks before it drops the project")
    answer_box(x, program, question[0], "n")
    check(program.wait_exit() == 0, "the program ends")


def case_server_stall(args, x):
    proxy, program, _ = start_faulty(args, x)
    since, status = len(program.told.messages), len(program.told.status)
    proxy.stall()
    load_all(x, program)
    # A server that hangs is not taken as gone: the next command asks it again.
    one_loss_box(args, x, program, since, status, STALLED, "server-stall-told",
                 advice="The next command asks the server again.")
    check(any(re.search("communications server did not answer in time", s) for s in program.told.status[status:]),
          "the status bar names the server: %r" % program.told.status[status:])
    # The first click on the menu bar after the box, and Alt+V, each open their menu.
    menu_opens(args, x, program, "click", "server-stall-menu")
    menu_opens(args, x, program, "alt+v", "server-stall-view")
    leave(program, x)
    proxy.stop()


def case_server_closes(args, x):
    proxy, program, state = start_faulty(args, x)
    files = panel_files(state)
    since, status = len(program.told.messages), len(program.told.status)
    # The server stops at the request for the panel's first file, so that none of them can come before it
    # closes: whatever the machine's pace, the first is being read and the others wait when it goes.
    proxy.pause(files[0])
    load_all(x, program)
    check(proxy.held.wait(60), "the server stops at the request for %s" % files[0])
    program.told.wait_status(r"reading .*more waiting", 20, status)
    proxy.close()
    message = one_loss_box(args, x, program, since, status, GONE, "server-closes-told")
    # The one box names every transfer that the loss left undone.
    undone = re.search(r"(\d+) transfers? (?:was|were) not done: (.*)\.$", message, re.S)
    named = re.split(r", | and ", undone.group(2)[:-len(" of Touch Panel Box 2")]) if undone else []
    check(undone and int(undone.group(1)) > 1 and undone.group(2).endswith(" of Touch Panel Box 2")
          and len(named) == int(undone.group(1)), "the box names every transfer not done: %r" % message)
    # A later read says once why nothing was done, and blames no device.
    since, status = len(program.told.messages), len(program.told.status)
    load_all(x, program)
    box = wait_until(lambda: boxes_of(x, program), 30)
    check(box, "a box says why the later loading did nothing")
    said(program, r"transfers? (was|were) not done \(.*\): the communications server closed the connection\..*"
                  r"Start Kestrune again", since, 10)
    x.wait_still(box[0])
    shot(args, x, "server-closes-later")
    close_box(x, program, box[0])
    no_more_boxes(x, program, since, 1)
    menu_opens(args, x, program, "click", "server-closes-menu")
    leave(program, x)
    proxy.stop()


def case_device_stops(args, x):
    proxy, program, state = start_faulty(args, x, {"RetryDelay": 100, "Retries": 2})
    files = sorted(os.listdir(os.path.join(state, PANEL.replace(":", "-"), "files")))
    since, status = len(program.told.messages), len(program.told.status)
    proxy.drop_blocks()
    load_all(x, program)
    box = wait_until(lambda: boxes_of(x, program), 120)
    check(box, "a box says which files were not read")
    program.told.pump(0.5)
    check(any(re.search("transfers not done", s) for s in program.told.status[status:]),
          "the box comes when the loading has ended: %r" % program.told.status[status:])
    message = said(program, r"^Touch Panel Box 2 stopped answering during the transfers: ", since, 10)
    missing = [f for f in files if f not in message]
    check(len(files) > 2 and not missing, "the box names every file not read: %r, %r" % (missing, message))
    x.wait_still(box[0])
    shot(args, x, "device-stops-told")
    close_box(x, program, box[0])
    no_more_boxes(x, program, since, 1, blamed=True)
    leave(program, x)
    proxy.stop()


def panel_files(state):
    return sorted(os.listdir(os.path.join(state, PANEL.replace(":", "-"), "files")))


def ink(x, program):
    """The width and height of what is drawn in the middle of the main view, where its messages stand."""
    left, top, width, height = view_area(x, program.window)
    left, top = left + width // 2 - 350, top + height // 2 - 70
    width, height = 700, 140
    picture = x.pixels(left, top, width, height)
    xs, ys = set(), set()
    for i in range(0, len(picture), 4):
        if picture[i] < 160 and picture[i + 1] < 160 and picture[i + 2] < 160:
            xs.add((i // 4) % width)
            ys.add((i // 4) // width)
    return (max(xs) - min(xs) + 1, max(ys) - min(ys) + 1) if xs else (0, 0)


def shows_not_read(x, program):
    """The view shows the two wide lines of the page of a file not read, not a device's one short name."""
    w, h = ink(x, program)
    return w > 150 and h > 14


def case_announced_long(args, x):
    proxy, program, state = start_faulty(args, x, {"RetryDelay": 100, "Retries": 2})
    files = panel_files(state)
    since, status = len(program.told.messages), len(program.told.status)
    # Every file the panel sends is announced as longer than a project file can hold.
    proxy.announce(0xFFFFFF)
    load_all(x, program)
    box = wait_until(lambda: boxes_of(x, program), 120)
    check(box, "a box says which files were not read")
    program.told.pump(0.5)
    check(any(re.search("transfers not done", s) for s in program.told.status[status:]),
          "the box comes when the loading has ended: %r" % program.told.status[status:])
    message = said(program, r"^Touch Panel Box 2 announced .* as longer than a project file can hold "
                            r"\(131072 bytes\): they were not read\.", since, 10)
    missing = [f for f in files if f not in message]
    check(len(files) > 2 and not missing, "the box names every file not read: %r, %r" % (missing, message))
    check("refused" not in message and "more transfers" not in message, "no refusal is told: %r" % message)
    x.wait_still(box[0])
    shot(args, x, "announced-long-told")
    close_box(x, program, box[0])
    no_more_boxes(x, program, since, 1, blamed=True)
    # A file the panel lists and the project did not read says so, and how to read it.
    x.click(*at(x, program, TREE_PANEL_IMAGE))
    check(wait_until(lambda: selected_rows(x, program), 10), "the panel is selected in the tree")
    check(not shows_not_read(x, program), "the panel's own page is no file's: %r" % (ink(x, program),))
    # Its rows open with the Right key; the file is typed.
    x.key("Right")
    x.wait_still(program.window)
    row = select_by_name(x, program, files[0])
    check(row > TREE_PANEL[1] + 5, "the row selected is below the panel's: %r" % row)
    check(wait_until(lambda: shows_not_read(x, program), 10),
          "%s shows the page of a file not read: %r" % (files[0], ink(x, program)))
    x.wait_still(program.window)
    shot(args, x, "announced-long-not-read")
    leave(program, x)
    proxy.stop()


def case_announced_short(args, x):
    proxy, program, state = start_faulty(args, x, {"RetryDelay": 100, "Retries": 2})
    files = panel_files(state)
    since, status = len(program.told.messages), len(program.told.status)
    # Every file the panel sends is announced as 64 bytes: more comes than announced.
    proxy.announce(0x40)
    load_all(x, program)
    box = wait_until(lambda: boxes_of(x, program), 120)
    check(box, "a box says which files were not read")
    message = said(program, r"^The blocks Touch Panel Box 2 sent of .* did not add up to the lengths it announced: "
                            r"they were not read, and nothing of them was kept\.", since, 10)
    missing = [f for f in files if f not in message]
    check(len(files) > 2 and not missing, "the box names every file not read: %r, %r" % (missing, message))
    program.told.pump(0.5)
    told = program.told.status[status:]
    check(not any(re.search(r"^Read [A-Z0-9_]{12} from|All \d+ transfers done", s) for s in told),
          "no file is told as read: %r" % told)
    x.wait_still(box[0])
    shot(args, x, "announced-short-told")
    close_box(x, program, box[0])
    no_more_boxes(x, program, since, 1, blamed=True)
    # The list announced short too: the file list is not taken, and says so.
    proxy.announce(0x40, lists=True)
    since = len(program.told.messages)
    load_all(x, program)
    box = wait_until(lambda: boxes_of(x, program), 60)
    check(box, "a box says that the file list was not read")
    said(program, r"^Touch Panel Box 2 sent more of the file list than the 64 bytes it announced: it was not read, "
                  r"and nothing of it was kept\.", since, 10)
    x.wait_still(box[0])
    shot(args, x, "announced-short-list")
    close_box(x, program, box[0])
    # A list that comes whole but damaged (its first entry's name length 0): the box says what is wrong, and no
    # file is read from it or from the list the project had.
    proxy.announce(None)
    proxy.damage_list(5, 0)
    program.told.pump(0.5)
    since, status = len(program.told.messages), len(program.told.status)
    load_all(x, program)
    box = wait_until(lambda: boxes_of(x, program), 60)
    check(box, "a box says that the file list cannot be used")
    said(program, r"^Touch Panel Box 2 sent the file list, but it cannot be used: entry 1 \(at byte 0\) gives a name "
                  r"length of 0, where a flash name has 1 to 12 characters\. It was not read: the project keeps the "
                  r"list it had, and no file was read from this one\.", since, 10)
    x.wait_still(box[0])
    shot(args, x, "damaged-list-told")
    close_box(x, program, box[0])
    program.told.pump(0.5)
    told = program.told.status[status:]
    check(not any(re.search(r"reading [A-Z0-9_]{12}|Read [A-Z0-9_]{12} from", s) for s in told),
          "no file is read after a damaged list: %r" % told)
    no_more_boxes(x, program, since, 1, blamed=True)
    proxy.damage_list(None)
    leave(program, x)
    proxy.stop()


def stored(args, project, name):
    """The bytes of a panel's file in a saved project; None when the project holds no such file."""
    r = subprocess.run([args.project_tool, "dump", project, "207", "2", name], capture_output=True, text=True)
    return bytes.fromhex(r.stdout.strip()) if r.returncode == 0 else None


def save_holding_the_panels(args, x, project, state, names):
    """Ctrl+S saves the project, which then holds each named file as the simulated panel holds it."""
    saved = os.path.getmtime(project)
    x.key("ctrl+s")
    check(wait_until(lambda: os.path.getmtime(project) != saved, 10), "Ctrl+S saves the project")
    for name in names:
        with open(os.path.join(state, PANEL.replace(":", "-"), "files", name), "rb") as f:
            check(stored(args, project, name) == f.read(), "%s is stored as the panel holds it" % name)


def case_server_pause(args, x):
    proxy, program, state = start_faulty(args, x, {"RetryDelay": 100, "Retries": 2})
    files = panel_files(state)
    since, status = len(program.told.messages), len(program.told.status)
    # The server stops, keeping its connection, when the program asks for the panel's fourth file: whatever the
    # machine's pace, the files after it are still to come.
    paused_at = files[3]
    proxy.pause(paused_at)
    load_all(x, program)
    check(proxy.held.wait(60), "the server stops at the request for %s" % paused_at)
    # The loading ends first; then one box says that the server did not answer, naming every file not read.
    program.told.wait_status(r"transfers not done", 120, status)
    box = wait_until(lambda: boxes_of(x, program), 60)
    check(box, "a box says that the server did not answer")
    message = said(program, re.escape(STALLED), since, 20)
    check("The next command asks the server again." in message and "Start Kestrune again" not in message
          and "closed the connection" not in message and not BLAMED.search(message),
          "the box says that the next command asks again, and blames nothing else: %r" % message)
    undone = re.search(r"(\d+) transfers? (?:was|were) not done: (.*) of Touch Panel Box 2\.$", message, re.S)
    named = re.split(r", | and ", undone.group(2)) if undone else []
    check(undone and len(named) == int(undone.group(1)) and sorted(named) == files[files.index(paused_at):],
          "the box names every transfer not done, from %s on: %r" % (paused_at, message))
    check(any(re.search("communications server did not answer in time", s) for s in program.told.status[status:]),
          "the status bar names the server: %r" % program.told.status[status:])
    x.wait_still(box[0])
    shot(args, x, "server-pause-told")
    close_box(x, program, box[0])
    no_more_boxes(x, program, since, 1)
    # What was not read is not kept as the panel's copy.
    project = os.path.join(x.tmp, "paused.qnp")
    x.activate(program.window)
    save_as(x, program, project)
    kept = {n: stored(args, project, n) for n in named}
    check(all(not data for data in kept.values()), "no file not read is stored: %r" % kept)
    # Still silent: the panel's settings sheet says that its values were not read, and why, blaming no device.
    since = len(program.told.messages)
    x.click(*at(x, program, TREE_PANEL_IMAGE))
    check(wait_until(lambda: selected_rows(x, program), 10), "the panel is selected in the tree")
    before = program.windows()
    x.key("alt+d")
    check(new_window(x, program, before, 10), "Alt+D opens the Device menu")
    x.key("o")
    sheet = new_window(x, program, before, 10, name="Controller Settings Touch Panel Box 2")
    check(sheet, "Device Config opens the panel's sheet")
    box = wait_until(lambda: boxes_of(x, program), 30)
    check(box, "a box says that the values were not read")
    said(program, r"^The values shown were not read from Touch Panel Box 2: the communications server did not answer "
                  r"in time\.$", since, 10)
    x.wait_still(box[0])
    shot(args, x, "server-pause-settings")
    close_box(x, program, box[0])
    answer_box(x, program, sheet, "Escape")
    no_more_boxes(x, program, since, 1)
    # The server goes on: the next command reaches it, and the panel's files come.
    proxy.resume()
    since, status = len(program.told.messages), len(program.told.status)
    load_all(x, program)
    program.told.wait_status(r"  All \d+ transfers done\.$", 120, status)
    no_more_boxes(x, program, since, 0)
    # A server that drops a call and then says nothing: one box for the command. The call is the request of the
    # last file, so that no call of the loading comes after it: a call a while after the silence would have the
    # server asked again, and a file list's request, whose tries are a second apart, may outlast that while.
    since, status = len(program.told.messages), len(program.told.status)
    proxy.drop_call(files[-1])
    load_all(x, program)
    program.told.wait_status(r"transfers? not done", 120, status)
    box = wait_until(lambda: boxes_of(x, program), 60)
    check(box, "a box says that the server did not answer")
    message = said(program, re.escape(STALLED), since, 20)
    check("The next command asks the server again." in message and "keeps silent" not in message
          and "Start Kestrune again" not in message and not BLAMED.search(message),
          "the box says what was not done and that the next command asks again: %r" % message)
    x.wait_still(box[0])
    shot(args, x, "server-drop-told")
    close_box(x, program, box[0])
    no_more_boxes(x, program, since, 1)
    # Though the server sent nothing since, the next Load All asks it again and reads every file.
    since, status = len(program.told.messages), len(program.told.status)
    load_all(x, program)
    program.told.wait_status(r"  All \d+ transfers done\.$", 120, status)
    check(proxy.dropped_calls == 1, "the server dropped one call: %d" % proxy.dropped_calls)
    no_more_boxes(x, program, since, 0)
    # Saved again, the project holds every file as the panel holds it.
    save_holding_the_panels(args, x, project, state, named)
    # The server drops the call that asks for a file early in a Load All, and nothing is pressed after it: a
    # while after the silence, the transfers left ask the server again by themselves, find it answering and read
    # the rest.
    since, status = len(program.told.messages), len(program.told.status)
    dropped_at = files[3]
    proxy.drop_call(dropped_at)
    load_all(x, program)
    program.told.wait_status(r"transfers? not done", 120, status)
    box = wait_until(lambda: boxes_of(x, program), 60)
    check(box, "a box says that the server did not answer")
    message = said(program, re.escape(STALLED), since, 20)
    undone = re.search(r"(\d+) transfers? (?:was|were) not done: (.*) of Touch Panel Box 2\.$", message, re.S)
    missed = re.split(r", | and ", undone.group(2)) if undone else []
    told = program.told.status[status:]
    order = [m.group(1) for m in (re.search(r": reading ([A-Z0-9_]{12})", s) for s in told) if m]
    read_after = [n for n in order[order.index(dropped_at) + 1:] if n not in missed] if dropped_at in order else []
    ended = next((m for m in (re.search(r"(\d+) of (\d+) transfers not done\.", s) for s in told) if m), None)
    check(ended and int(ended.group(1)) == len(missed) and read_after,
          "after the files that met the silence, the status bar went on to read others with no key pressed, "
          "and the batch ended with only those not done: %r" % told)
    check(missed and missed[0] == dropped_at and len(missed) < len(files) - files.index(dropped_at)
          and all(n in files for n in missed),
          "the box names the few files not read from %s on, not all that waited: %r" % (dropped_at, message))
    check(proxy.dropped_calls == 2, "the server dropped one more call: %d" % proxy.dropped_calls)
    x.wait_still(box[0])
    shot(args, x, "server-drop-found-again")
    close_box(x, program, box[0])
    no_more_boxes(x, program, since, 1)
    save_holding_the_panels(args, x, project, state, read_after)
    # Saved, so ended without a question.
    program.process.send_signal(signal.SIGTERM)
    check(program.wait_exit() == 0, "the program ends")
    proxy.stop()


def case_server_garbage(args, x):
    proxy, program, _ = start_faulty(args, x)
    since = len(program.told.messages)
    # What the server sends is no frame of its protocol; the program tells so when it next sends.
    proxy.garbage()
    load_all(x, program)
    box = wait_until(lambda: boxes_of(x, program), 60)
    check(box, "a box says what the server sent")
    message = said(program, r"^The communications server sent data that are not of its protocol \(a frame of type "
                            r"0x84 announcing 65535 bytes", since, 20)
    check("closed the connection" not in message and "Start Kestrune again" in message,
          "the box does not say that the server closed the connection: %r" % message)
    x.wait_still(box[0])
    shot(args, x, "server-garbage-told")
    close_box(x, program, box[0])
    leave(program, x)
    proxy.stop()


def case_exit_stops(args, x):
    proxy, program, state = start_faulty(args, x, {"RetryDelay": 150, "Retries": 2})
    files = panel_files(state)
    since, status = len(program.told.messages), len(program.told.status)
    proxy.drop_blocks()
    # The server stops at the request for the panel's fourth file and holds it while the window is closed:
    # whatever the machine's pace, the loading is under way then, the files after it still to come.
    proxy.pause(files[3])
    load_all(x, program)
    check(proxy.held.wait(60), "the server stops at the request for %s" % files[3])
    x.key("alt+F4")
    said(program, r"^A transfer is still running: .*Stop them and exit\?", since, 10)
    question = wait_until(lambda: boxes_of(x, program), 10)
    check(question, "closing asks about the running transfers")
    # Let go, files fail one after the other while the question is open.
    proxy.resume()
    # The loading goes on behind the question and ends, every file failing: what it would say waits.
    program.told.wait_status(r"transfers not done", 90, status)
    x.wait_still(question[0])
    shot(args, x, "exit-stops-question")
    since = len(program.told.messages)
    answer_box(x, program, question[0], "y")
    save = wait_until(lambda: boxes_of(x, program), 10)
    check(save, "the question about the changes comes next")
    program.told.pump(0.5)
    check(program.told.messages[since:] and "Save changes" in program.told.messages[since],
          "the next box asks about the changes: %r" % program.told.messages[since:])
    x.wait_still(save[0])
    shot(args, x, "exit-stops-save")
    answer_box(x, program, save[0], "n")
    check(program.wait_exit() == 0, "the program ends")
    program.told.pump(0.2)
    check(len(program.told.messages[since:]) == 1, "no box about the stopped transfers: %r"
          % program.told.messages[since:])
    proxy.stop()


def case_diagnostics(args, x):
    _, state, log = start_network(args, x)
    program = start_program(args, x, env={"KESTRUNE_DEBUG": "1"})
    program.told = Told(program)
    read_panel(x, program, log)
    x.click(*at(x, program, TREE_PANEL_IMAGE))
    check(wait_until(lambda: selected_rows(x, program), 10), "the panel is selected in the tree")
    program.told.pump(0.5)
    since = len(program.told.messages)
    before = program.windows()
    x.key("alt+d")
    check(new_window(x, program, before, 10), "Alt+D opens the Device menu")
    x.key("g")
    sheet = new_window(x, program, before, 10, name="Controller Settings Touch Panel Box 2")
    check(sheet, "Diagnostics opens the panel's sheet")
    x.wait_still(sheet)
    # The sheet polls the connected port three times at most; a panel that does not answer is told after them.
    time.sleep(3)
    program.told.pump(0.5)
    check(not program.told.messages[since:], "the panel answers: %r" % program.told.messages[since:])
    shot(args, x, "diagnostics")
    x.key("Escape")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Escape closes the sheet")
    leave(program, x)


KEYS = (79, 18, 179, 119, 8, 197, 106, 41, 225, 61, 148, 80, 27, 216, 102, 242, 44, 133, 71, 174)
STEPS = (2, 5, 11, 4, 8, 14)


def log_text(path):
    """The text of a packet log file: its bytes unscrambled and unpacked from 7-bit groups."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 7:
        return ""
    step, key = STEPS[data[3] % 6], data[4] % 20
    plain = bytes(b ^ KEYS[(key + step * p) % 20] for p, b in enumerate(data) if p >= 7)
    text = []
    for i in range(0, len(plain), 7):
        value = int.from_bytes(plain[i:i + 7], "little")
        text.extend(chr((value >> (7 * k)) & 0x7F) for k in range(8))
    return "".join(c for c in text if c != "\0")


def whole_lines(path):
    """The number of packet lines of the log; fails unless every line after the header is whole."""
    text = log_text(path)
    header = "\r\nDate,Time,Pkt Delay,Message,From,To,Data,XData\r\n"
    check(text.startswith(header), "the log starts with its header line: %r" % text[:80])
    lines = text[len(header):].split("\r\n")
    check(lines[-1] == "", "the log ends with a whole line: %r" % lines[-1][-120:])
    for line in lines[:-1]:
        # Date and time first, the data characters last (they may hold quotes), each quoted with its comma.
        check(re.fullmatch(r'"\d\d [A-Z][a-z]{2} \d\d","[ \d]\d \d\d \d\d\.\d{3}",(.*",){6}', line),
              "a whole line: %r" % line)
    return len(lines) - 1


def case_log_full(args, x):
    # The program starts a new log file at each hour. Run across an hour's
    # turn, this case would fill one file and find the next one empty, so it
    # starts after the turn when the turn is near (the case takes well under
    # two minutes on a busy machine).
    now = time.localtime()
    if now.tm_min >= 58:
        check(wait_until(lambda: time.localtime().tm_hour != now.tm_hour, 150, 1.0), "the hour turns")
    _, state, log = start_network(args, x)
    folder = os.path.join(x.tmp, "logs")
    os.makedirs(folder)
    # The program's files may grow to 3000 bytes: the log reaches that while the panel is read.
    wrapper = os.path.join(x.tmp, "limited-kestrune")
    with open(wrapper, "w") as f:
        f.write("#!/bin/sh\nexec prlimit --fsize=3000:unlimited -- %s \"$@\"\n" % args.kestrune)
    os.chmod(wrapper, 0o755)
    limited = argparse.Namespace(**vars(args))
    limited.kestrune = wrapper
    program = Program(x, limited, profile={"Loader": {"DeviceCode": 207, "Box": 2, "ReadEECfg": 1, "LoadFileData": 0},
                                           "Options": {"LogToFile": 1, "LogFilePath": folder + "/"}},
                      env={"KESTRUNE_DEBUG": "1"})
    x.xdo("windowsize", "--sync", program.window, WINDOW[2], WINDOW[3])
    x.xdo("windowmove", "--sync", program.window, WINDOW[0], WINDOW[1])
    x.wait_placed(program.window)
    x.activate(program.window)
    x.wait_still(program.window)
    program.told = Told(program)
    pattern = r"^Packets are no longer logged to \"%s\": File too large\." % re.escape(folder)
    read_panel(x, program, log)
    box = wait_until(lambda: boxes_of(x, program), 30)
    check(box, "a box says that packets are no longer logged")
    said(program, pattern, 0, 10)
    x.wait_still(box[0])
    shot(args, x, "log-full-told")
    close_box(x, program, box[0])
    files = [os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".elg")]
    check(len(files) == 1, "one log file: %r" % files)
    kept = whole_lines(files[0])
    check(kept >= 5, "the log kept the lines written before: %d" % kept)
    # More packets: the log is still full, and nothing more is said.
    since, status = len(program.told.messages), len(program.told.status)
    load_all(x, program)
    program.told.wait_status(r"All \d+ transfers done|Read ", 60, status)
    no_more_boxes(x, program, since, 0)
    # A short line may still fit where a longer one did not: whatever is there is whole.
    kept = whole_lines(files[0])
    # Room again: the log takes up again.
    subprocess.run(["prlimit", "--pid", str(program.process.pid), "--fsize=unlimited:unlimited"], check=True)
    status = len(program.told.status)
    load_all(x, program)
    program.told.wait_status(r"All \d+ transfers done|Read ", 60, status)
    check(wait_until(lambda: whole_lines(files[0]) > kept, 10), "the log takes up again")
    no_more_boxes(x, program, since, 0)
    # Full once more: said once more.
    size = os.path.getsize(files[0])
    subprocess.run(["prlimit", "--pid", str(program.process.pid), "--fsize=%d:unlimited" % (size + 100)], check=True)
    load_all(x, program)
    box = wait_until(lambda: boxes_of(x, program), 30)
    check(box, "the log filling again is told again")
    said(program, pattern, since, 10)
    close_box(x, program, box[0])
    no_more_boxes(x, program, since, 1)
    whole_lines(files[0])
    leave(program, x)


CASES = {"log-full": case_log_full, "page-sheet": case_page_sheet, "server-gone": case_server_gone, "server-stall": case_server_stall,
         "server-closes": case_server_closes, "device-stops": case_device_stops, "exit-stops": case_exit_stops,
         "diagnostics": case_diagnostics, "announced-long": case_announced_long,
         "announced-short": case_announced_short, "server-pause": case_server_pause,
         "server-garbage": case_server_garbage}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--project-tool", required=True)
    return run_case(parser, CASES)


if __name__ == "__main__":
    sys.exit(main())
