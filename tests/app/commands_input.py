#!/usr/bin/env python3
"""The menu and toolbar commands of the real program under a virtual X
display and a window manager, driven by real key and mouse events (XTEST,
through xdotool), against simulated devices on a pseudo-terminal that report
what they hold (files, EEPROM, formats).

    commands_input.py --kestrune PATH --sim PATH CASE [--shots DIR]

The simulated network holds a touch panel (207, box 2) with the files
PAGE0001PAG_ and AREANAMEANM_, the IR device (172, box 1) and a twelve-channel
dimmer (72, box 3) with its channels at 255, 200, 0, 128, 0 ...
"""

import argparse
import os
import re
import signal
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from xsession import LineReader, XSession, moved, wait_until  # noqa: E402
from real_input import TREE_AREA, Failure, Program, check, colours, frame_pixels, grab, new_window, save_as, shot, \
    run_case, thumb_in  # noqa: E402

PANEL = "207:2"
DIMMER = "72:3"


class Network:
    """The simulated devices: every packet they hear, and their storage as they report it."""

    def __init__(self, x, args, options=()):
        self.process = x.start_devices([args.sim, *options], stdout=subprocess.PIPE, stdin=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        self.path = self.reader.line(10)
        check(self.path and self.path.startswith("/dev/"), "the simulated network has a pseudo-terminal: %r" % self.path)
        self.packets = []
        self.replies = []
        self.states = {}
        # One reader at a time: the test's own, or the one keep_reading starts.
        self.lock = threading.Lock()

    def pump(self, timeout=0.05):
        with self.lock:
            self._pump(timeout)

    def _pump(self, timeout):
        end = time.monotonic() + timeout
        while True:
            line = self.reader.line(max(0.0, end - time.monotonic()))
            if line is None:
                return
            if line.startswith("<- "):
                self.packets.append(line[3:].strip().upper())
            elif line.startswith("-> "):
                self.replies.append(line[3:].strip().upper())
            elif line.startswith("state "):
                parts = line.split()
                fields = dict(p.split("=", 1) for p in parts[2:])
                if "pe1" in fields:
                    self.states[parts[1]] = {"pe1": bytes.fromhex(fields["pe1"]),
                                             "startup": bytes.fromhex(fields["startup"]),
                                             "writes": int(fields["writes"])}
                    continue
                if "levels" in fields:
                    self.states[parts[1]] = {"levels": [int(v) for v in fields["levels"].split(",")],
                                             "presets": [int(v) for v in fields["presets"].split(",")],
                                             "writes": int(fields["writes"]),
                                             "comms-delay": int(fields.get("comms-delay", -1)),
                                             "areas": [int(v) for v in fields.get("areas", "").split(",") if v]}
                    continue
                files = {}
                for entry in filter(None, fields["files"].split(",")):
                    name, length, total = entry.split(":")
                    files[name] = (int(length), int(total))
                self.states[parts[1]] = {"files": files, "eeprom0": fields["eeprom0"],
                                         "formats": int(fields["formats"]), "resets": int(fields["resets"]),
                                         "firmware": int(fields["firmware"]), "ir-mode": fields.get("ir-mode"),
                                         "buffers": (fields.get("buffer0"), fields.get("buffer1")),
                                         "power": fields.get("power"), "stall": int(fields.get("stall", 0)),
                                         "held": int(fields.get("held", 0)),
                                         "box": int(fields.get("box", -1)),
                                         "contrast": int(fields.get("contrast", -1))}

    def state(self, device=PANEL):
        self.pump()
        return self.states.get(device)

    def wait_state(self, predicate, message, timeout=30, device=PANEL):
        ok = wait_until(lambda: (self.pump(0.1), self.states.get(device) and predicate(self.states[device]))[1],
                        timeout)
        check(ok, "%s: %r" % (message, self.states.get(device)))

    def poke(self):
        """The panel changes a byte of its EEPROM."""
        before = self.state()["eeprom0"]
        self.process.stdin.write(b"poke\n")
        self.process.stdin.flush()
        self.wait_state(lambda st: st["eeprom0"] != before, "the panel's EEPROM changes", 5)

    def keep_reading(self):
        """Reads the network's output from now on in a thread of its own as well, so that a pipe left full
        never stops the devices while the test waits for the program."""
        def read():
            while self.process.poll() is None:
                self.pump(0.1)
                time.sleep(0.01)
        threading.Thread(target=read, daemon=True).start()

    def fill(self, name, size):
        """The panel gets a file of that many bytes."""
        self.process.stdin.write(("fill %s %d\n" % (name, size)).encode())
        self.process.stdin.flush()
        self.wait_state(lambda st: st["files"].get(name, (0, 0))[0] == size, "the panel holds " + name, 5)

    def power(self, on):
        """The panel is switched on or off (off, it answers nothing)."""
        self.process.stdin.write(b"on\n" if on else b"off\n")
        self.process.stdin.flush()
        self.wait_state(lambda st: st["power"] == ("on" if on else "off"), "the panel is switched", 5)

    def hold(self, name, block):
        """The panel holds up the transfer of that file once the program asks for that block of it (or a
        later one): it answers no block until release(). Keyed to the program's request, whatever its pace."""
        self.process.stdin.write(("hold %s %d\n" % (name, block)).encode())
        self.process.stdin.flush()

    def wait_held(self, what, beyond=0, timeout=60):
        """Waits until the panel holds a transfer up at a block after the one given; the block it holds at."""
        self.wait_state(lambda st: st["held"] > beyond, "the panel holds up " + what, timeout)
        return self.states[PANEL]["held"]

    def release(self):
        """The panel answers again, from the program's next try on."""
        self.process.stdin.write(b"release\n")
        self.process.stdin.flush()

    def drop(self, name):
        """The panel loses a file."""
        self.process.stdin.write(b"drop " + name.encode() + b"\n")
        self.process.stdin.flush()
        self.wait_state(lambda st: name not in st["files"], "the panel loses " + name, 5)

    def heard_match(self, pattern, timeout=10, since=0):
        """Whether the network heard a packet (hex, spaced) matching the pattern after packet number since."""
        def found():
            self.pump(0.1)
            return any(re.search(pattern, p) for p in self.packets[since:])
        return wait_until(found, timeout)

    def heard(self, prefix, timeout=10, since=0):
        """Whether the network heard a packet starting with prefix (hex, spaced) after packet number since."""
        def found():
            self.pump(0.1)
            return any(p.startswith(prefix.upper()) for p in self.packets[since:])
        return wait_until(found, timeout)


class Status:
    """The status bar's lines and the messages' texts as the program says them (KESTRUNE_DEBUG=1 puts them on
    its error output)."""

    # A batch of transfers ends on a sentence; while it runs the line names what is going on, without a full stop.
    DONE = re.compile(r"[^.]\.$")

    def __init__(self, program):
        self.lines = []
        self.messages = []
        stream = program.process.stderr

        def drain():
            for raw in stream:
                line = raw.decode(errors="replace").strip()
                if line.startswith("Status: "):
                    self.lines.append(line[len("Status: "):])
                elif line.startswith("Message box ["):
                    self.messages.append(line.split("]: ", 1)[1] if "]: " in line else line)
        threading.Thread(target=drain, daemon=True).start()

    def mark(self):
        return len(self.lines)

    def wait_done(self, since, what, timeout=60):
        """Waits until the transfers started after mark since have ended (said in the status bar)."""
        check(wait_until(lambda: any(self.DONE.search(line) for line in self.lines[since:]), timeout, 0.1),
              "%s: the status bar says %r" % (what, self.lines[since:]))


def start(x, args, network, profile=None, env=None):
    sections = {"Options": {"Connection": 2, "SerialPort": 1},
                "Loader": {"DeviceCode": 207, "Box": 2, "ReadEECfg": 1, "LoadFileData": 0}}
    for section, values in (profile or {}).items():
        sections.setdefault(section, {}).update(values)
    program = Program(x, args, profile=sections, connection=2,
                      env=dict(env or {}, KESTRUNE_COM1=network.path, KESTRUNE_DEBUG="1"))
    program.status = Status(program)
    check(network.heard("5C D6", 15), "the PC node signs on over the pseudo-terminal")
    check(wait_until(lambda: len(program.windows()) == 1, 10), "the splash goes: %r" % program.windows())
    x.activate(program.window)
    return program


def finish(x, program):
    """Ends the program as the end of the desktop session does (SIGTERM); a question whether to save the
    changed project is answered No. How it ends is not what these cases test: one still running after
    that is killed."""
    program.process.send_signal(signal.SIGTERM)
    asked = wait_until(lambda: program.process.poll() is not None or boxes(x, program, [program.window]), 10)
    if asked and program.process.poll() is None:
        x.activate(asked[0])
        x.key("n")
    if program.wait_exit(10) is None:
        print("note: the program did not end on SIGTERM and No to its question: killed")
        program.process.kill()
        program.process.wait()


def popup(x, program, before, what):
    """The menu that the last keys or click opened: a window of the program's that was not there."""
    found = new_window(x, program, before, 10)
    check(found, what)
    return found


def shown(x, window):
    """Waits until a new window has the keyboard and is drawn (for its picture and its keys)."""
    check(x.wait_active(window, 10), "the window %r has the keyboard" % x.name_of(window))
    x.wait_still(window, 10)


def menu(x, program, *keys, dialog=None, timeout=10):
    """A menu command by its mnemonics (Alt+menu, then item keys); the dialog it opens, when named."""
    before = program.windows()
    x.activate(program.window)
    x.key("alt+" + keys[0])
    opened = new_window(x, program, before, 10)
    check(opened, "Alt+%s opens its menu: the program's windows %r, %r has the keyboard; the boxes said %r"
          % (keys[0].upper(), [x.name_of(w) for w in program.windows()], x.name_of(x.active_window()),
             program.status.messages[-2:]))
    x.key(*keys[1:])
    check(wait_until(lambda: opened not in program.windows(), 10), "the menu keys %r close the menu" % (keys,))
    if dialog is None:
        return None
    found = new_window(x, program, before, timeout, name=dialog)
    check(found, "the menu keys %r open %r: %r" % (keys, dialog, [x.name_of(w) for w in program.windows()]))
    shown(x, found)
    return found


def answer(x, program, window, key="Return", gone_timeout=10):
    x.activate(window)
    check(x.wait_active(window, 10), "the window %r has the keyboard" % x.name_of(window))
    x.key(key)
    check(wait_until(lambda: window not in program.windows(), gone_timeout), "the window closes on " + key)


def read_from_device(args, x, program, network):
    """Device > Read From Device...: the search dialog preset with the panel; OK reads its directory and image."""
    since = len(network.packets)
    told = program.status.mark()
    dialog = menu(x, program, "d", "r", dialog="Search-List devices")
    shot(args, x, "read-from-device-search")
    answer(x, program, dialog)
    # The directory request (file operation 0x0E... is the device's business): any file request to the panel.
    check(network.heard("AC", 10, since), "the read asks the panel")
    program.status.wait_done(told, "the listing and the image arrive")


# Rows of the device tree, from the main window's top left (the panel's node first).
TREE_X = 95
DEVICE_ROW, EEPROM_ROW, AREA_ROW, PAGE_ROW = 165, 181, 197, 213


def start_with_panel(args, x, profile=None):
    """The simulated network and the program, which has read the panel's directory and image."""
    network = Network(x, args)
    program = start(x, args, network, profile)
    read_from_device(args, x, program, network)
    return network, program


def row_strip(x, program, row):
    gx, gy, _, _ = x.geometry(program.window)
    return gx + TREE_X - 30, gy + row - 4, 60, 9


def highlighted(picture):
    """Whether a picture (raw 32-bit pixels, blue first) holds the selection's dark blue."""
    return any(picture[i] > 100 and picture[i + 1] < 80 and picture[i + 2] < 80 for i in range(0, len(picture), 4))


def inked(picture):
    """Whether a picture shows anything on the tree's white."""
    return any(b < 200 for b in picture[0::4])


def select_row(x, program, row):
    strip = row_strip(x, program, row)
    # A click on the row that is selected already would begin editing its label.
    if highlighted(x.pixels(*strip)):
        return
    gx, gy, _, _ = x.geometry(program.window)
    x.click(gx + TREE_X, gy + row)
    check(wait_until(lambda: highlighted(x.pixels(*strip)), 10), "the clicked row of the tree is selected")


def expand_panel(x, program):
    select_row(x, program, DEVICE_ROW)
    x.key("Right")
    check(wait_until(lambda: inked(x.pixels(*row_strip(x, program, EEPROM_ROW))), 10),
          "the panel's rows show under it")


def tree_area(x, program):
    gx, gy, _, _ = x.geometry(program.window)
    return gx + TREE_AREA[0], gy + TREE_AREA[1], TREE_AREA[2], TREE_AREA[3]


def boxes(x, program, before):
    return [w for w in program.windows() if w not in before and x.name_of(w) == "Kestrune"]


def expect_box(args, x, program, before, name, message, timeout=10):
    found = wait_until(lambda: boxes(x, program, before), timeout)
    check(found, message)
    shown(x, found[0])
    shot(args, x, name)
    return found[0]


def case_device_files(args, x):
    """Read the directory, read a file, delete it from the device only, write it back from the
    project, and a rename to a taken name refused with its message."""
    network, program = start_with_panel(args, x)
    expand_panel(x, program)
    shot(args, x, "device-files-tree")
    # Flash > Read from device, on PAGE0001PAG_.
    select_row(x, program, PAGE_ROW)
    since, told = len(network.packets), program.status.mark()
    menu(x, program, "l", "r")
    check(network.heard("AC", 10, since), "reading the file asks the panel")
    program.status.wait_done(told, "the file is read")
    # Flash > Delete File: Yes for the device, Cancel for the project.
    before = program.windows()
    menu(x, program, "l", "d")
    box = expect_box(args, x, program, before, "delete-file-device", "Delete File asks about the device")
    answer(x, program, box, "Return")  # Yes
    box = expect_box(args, x, program, before, "delete-file-project", "then about the project")
    answer(x, program, box, "Escape")  # Cancel: the project keeps it
    network.wait_state(lambda st: "PAGE0001PAG_" not in st["files"], "the panel loses the file")
    # Flash > Save to device: the project's copy goes back.
    select_row(x, program, PAGE_ROW)
    before = program.windows()
    menu(x, program, "l", "s")
    box = expect_box(args, x, program, before, "overwrite-file", "Save asks whether to overwrite")
    answer(x, program, box, "Return")  # Yes
    network.wait_state(lambda st: st["files"].get("PAGE0001PAG_") == (40, 40 * 0x21),
                       "the panel holds the project's copy of the file again")
    # Rename AREANAMEANM_ to the page's name, in the tree: refused with the message, nothing asked of the panel.
    select_row(x, program, AREA_ROW)

    def label():  # the row's label with room around it for an edit box's frame
        gx, gy, _, _ = x.geometry(program.window)
        return gx + TREE_X - 45, gy + AREA_ROW - 9, 140, 19
    selected = x.wait_still(label())
    # Apart by more than the double-click time, for the next to be a second click and not a double click.
    time.sleep(0.7)
    gx, gy, _, _ = x.geometry(program.window)
    x.click(gx + TREE_X, gy + AREA_ROW)  # a second click on the selected label edits it
    check(wait_until(lambda: x.pixels(*label()) != selected, 10),
          "a second click on the selected label opens its edit box")
    x.wait_still(label())
    x.key("ctrl+a")
    x.type_text("PAGE0001PAG_")
    before = program.windows()
    x.key("Return")
    box = expect_box(args, x, program, before, "rename-refused", "the rename to a taken name is refused with a message")
    answer(x, program, box, "Return")
    # Nothing marks a request that does not come: a while for a wrong one to reach the panel.
    time.sleep(1)
    st = network.state()
    check("AREANAMEANM_" in st["files"] and st["files"]["PAGE0001PAG_"] == (40, 40 * 0x21),
          "the panel's files are untouched: %r" % st)
    finish(x, program)


def new_page_sheet(args, x, program, chosen_shot=None):
    """File > New by Ctrl+N, then New Project, the panel, New Page: the new page's sheet, holding the
    keyboard. `chosen_shot` names a picture of the New dialog with New Page chosen."""
    before = program.windows()
    x.activate(program.window)
    x.key("ctrl+n")
    chooser = new_window(x, program, before, 10, name="New")
    check(chooser, "Ctrl+N opens the New dialog")
    shown(x, chooser)
    x.key("Home", "Down", "Down")
    x.wait_still(chooser)
    if chosen_shot:
        shot(args, x, chosen_shot)
    before = program.windows()
    x.key("Return")
    sheet = new_window(x, program, before, 10, name="Page Properties")
    check(sheet, "New Page opens the page's sheet: %r" % [x.name_of(w) for w in program.windows()])
    shown(x, sheet)
    return sheet


def case_new_page(args, x):
    """File > New (Ctrl+N) with the panel's page chosen: "New Page" opens the page's sheet; the
    page confirmed there is the panel's next page, which Save all files then puts on the panel."""
    network, program = start_with_panel(args, x)
    expand_panel(x, program)
    # Flash > Read from device, on PAGE0001PAG_: the project holds the panel's page 1.
    select_row(x, program, PAGE_ROW)
    since, told = len(network.packets), program.status.mark()
    menu(x, program, "l", "r")
    check(network.heard("AC", 10, since), "reading the page asks the panel")
    program.status.wait_done(told, "the page is read")
    sheet = new_page_sheet(args, x, program, "new-page-chosen")
    shot(args, x, "new-page-sheet")
    answer(x, program, sheet, "Return")
    # Device > Save all files to Device: the new page goes to the panel with the others.
    select_row(x, program, DEVICE_ROW)
    before = program.windows()
    menu(x, program, "d", "s")
    box = expect_box(args, x, program, before, "new-page-save-all", "Save all asks whether to overwrite")
    answer(x, program, box, "Return")  # Yes
    network.wait_state(lambda st: st["files"].get("PAGE0002PAG_", (0, 0))[0] == 160 and
                       st["files"].get("PAGE0001PAG_") == (40, 40 * 0x21),
                       "the panel holds the new page, PAGE0002PAG_, beside its page 1", 60)
    finish(x, program)


def case_eeprom_format(args, x):
    """Read the panel's EEPROM, write it back over a change on the device, then format (with its question)."""
    network, program = start_with_panel(args, x)
    original = network.state()["eeprom0"]
    network.poke()
    expand_panel(x, program)
    select_row(x, program, EEPROM_ROW)
    # An image is no flash file: no question, the device search dialog with the panel fixed.
    dialog = menu(x, program, "l", "s", dialog="Write EEPROM Image to Device")
    shot(args, x, "write-eeprom-search")
    answer(x, program, dialog)
    network.wait_state(lambda st: st["eeprom0"] == original, "the panel's EEPROM is the project's image again", 60)
    # Device > Format flash: the search dialog, then "Erase all data?".
    select_row(x, program, DEVICE_ROW)
    dialog = menu(x, program, "d", "f", dialog="Search-List devices")
    shot(args, x, "format-search")
    before = program.windows()
    answer(x, program, dialog)
    box = expect_box(args, x, program, before, "format-erase", "Format asks before erasing")
    answer(x, program, box, "Return")  # OK
    network.wait_state(lambda st: st["formats"] == 1 and not st["files"], "the panel is formatted and empty")
    finish(x, program)


# Where the main view shows a file, in the main window's client area.
VIEW_AREA = (200, 150, 390, 300)


def case_sheet_keys(args, x):
    """The LCD Settings sheet and the Device Model Settings dialog from the keyboard alone: Tab and
    Shift+Tab reach the sheet's Cancel and OK and its tab strip, whose arrows change pages, and the
    arrows choose among the page's radio buttons; the dialog's E&xit goes by its letter. The main view
    shows the panel's EEPROM image, so that what OK stored shows and what Cancel threw away does not."""
    network, program = start_with_panel(args, x)
    expand_panel(x, program)
    select_row(x, program, EEPROM_ROW)
    menu(x, program, "v", "h")
    gx, gy, _, _ = x.geometry(program.window)
    view = (gx + VIEW_AREA[0], gy + VIEW_AREA[1], VIEW_AREA[2], VIEW_AREA[3])
    image = x.wait_still(view)
    check(image, "the main view shows the panel's EEPROM image")

    def closed(window, what):
        check(wait_until(lambda: window not in program.windows(), 10), what)

    # The Global page: Tab from the time-out goes past Never and Beep to OK and Cancel; Space on Cancel.
    sheet = menu(x, program, "d", "i", dialog="LCD Settings")
    x.key("alt+t", "ctrl+a")
    x.type_text("300")
    x.key("Tab", "Tab", "Tab", "Tab")
    x.wait_still(sheet)
    shot(args, x, "sheet-keys-1-lcd-cancel")
    x.key("space")
    closed(sheet, "Tab reaches Cancel on the Global page and Space presses it")
    time.sleep(0.5)
    check(x.pixels(*view) == image, "Cancel left the image as it was")
    # Shift+Tab from the time-out: the tab strip, Cancel, then OK; Space there stores the time-out.
    sheet = menu(x, program, "d", "i", dialog="LCD Settings")
    x.key("alt+t", "ctrl+a")
    x.type_text("300")
    x.key("shift+Tab", "shift+Tab", "shift+Tab")
    x.wait_still(sheet)
    shot(args, x, "sheet-keys-2-lcd-ok")
    x.key("space")
    closed(sheet, "Shift+Tab reaches OK and Space presses it")
    check(wait_until(lambda: x.pixels(*view) != image, 5), "OK stored the new time-out in the image")
    image = x.wait_still(view)
    # The tab strip, by Shift+Tab from the page: Right twice shows LCD Display; Tab goes into the page,
    # to the rotation's chosen button, and Down chooses the other; Return is OK.
    sheet = menu(x, program, "d", "i", dialog="LCD Settings")
    x.key("shift+Tab", "Right", "Right")
    x.wait_still(sheet)
    shot(args, x, "sheet-keys-3-lcd-display")
    x.key("Tab", "Down")
    x.wait_still(sheet)
    shot(args, x, "sheet-keys-4-lcd-rotation")
    x.key("Return")
    closed(sheet, "Return confirms the sheet")
    check(wait_until(lambda: x.pixels(*view) != image, 5), "OK stored the other rotation in the image")
    # Device Model Settings: a letter typed into its serial number stays there; Alt+X presses E&xit,
    # and so does X alone with the keyboard on a button.
    select_row(x, program, DEVICE_ROW)
    dialog = menu(x, program, "d", "b", dialog="Device Model Settings")
    x.key("x")
    time.sleep(0.5)
    check(dialog in program.windows(), "a letter typed into the serial number is the edit's")
    shot(args, x, "sheet-keys-5-model-dialog")
    x.key("alt+x")
    closed(dialog, "Alt+X presses Exit")
    dialog = menu(x, program, "d", "b", dialog="Device Model Settings")
    x.key("Tab", "x")
    closed(dialog, "X with the keyboard on a button presses Exit")
    finish(x, program)


def case_device_commands(args, x):
    """Load all files, save all files back over a file the panel lost, reset the panel, and
    delete it from the project (with its question)."""
    network, program = start_with_panel(args, x)
    expand_panel(x, program)
    select_row(x, program, DEVICE_ROW)
    # Device > Load All Files from Device: the image, the listing and every listed file.
    since, told = len(network.packets), program.status.mark()
    menu(x, program, "d", "l")
    check(network.heard("AC", 10, since), "loading all files asks the panel")
    program.status.wait_done(told, "every file is loaded")
    network.drop("AREANAMEANM_")
    # Device > Save all files to Device: asked whether to overwrite; every file with data goes back.
    select_row(x, program, DEVICE_ROW)
    before = program.windows()
    told = program.status.mark()
    menu(x, program, "d", "s")
    box = expect_box(args, x, program, before, "save-all-overwrite", "Save all asks whether to overwrite")
    answer(x, program, box, "Return")  # Yes
    network.wait_state(lambda st: st["files"].get("AREANAMEANM_") == (5, sum(b"Lobby")),
                       "the panel holds the project's copy of the lost file again", 60)
    program.status.wait_done(told, "the other files are written back")
    # Device > Reset device: the reset message to the panel (the sender puts in its own address), which resets.
    resets = network.state()["resets"]
    since = len(network.packets)
    menu(x, program, "d", "v")
    check(network.heard_match(r"^AC 02 80 .. .. .. CF 00 02 00", 10, since),
          "the reset message reaches the panel: %r" % network.packets[since:])
    network.wait_state(lambda st: st["resets"] > resets, "the panel is reset")
    # Device > Delete device: asked, Yes takes it out of the project.
    before = program.windows()
    menu(x, program, "d", "d")
    box = expect_box(args, x, program, before, "delete-device", "Delete device asks first")
    tree = x.pixels(*tree_area(x, program))
    answer(x, program, box, "Return")  # Yes
    check(wait_until(lambda: x.pixels(*tree_area(x, program)) != tree, 10), "the device leaves the tree")
    x.wait_still(tree_area(x, program))
    shot(args, x, "device-deleted")
    finish(x, program)


def case_ir_identify(args, x):
    """The IR device read into the project; Flash > Identify IR Channels puts it into its
    channel-indicating mode."""
    network, program = start_with_panel(args, x, {"Loader": {"DeviceCode": 172, "Box": 1, "ReadEECfg": 0}})
    select_row(x, program, DEVICE_ROW)
    shot(args, x, "ir-device-read")
    check(network.state("172:1")["ir-mode"] == "transmit", "the IR device starts transmitting")
    menu(x, program, "l", "h")
    network.wait_state(lambda st: st["ir-mode"] == "indicate", "the IR device indicates its channels",
                       device="172:1")
    finish(x, program)


def slider_thumbs(x, window):
    """The level sliders' thumbs the window shows, left to right: (left, top, width) of each, found
    by their raised edge (a white top row ending in black, over a grey and a black pixel)."""
    gx, gy, w, h = x.geometry(window)
    rows = grab(x, gx, gy, w, h)
    white, black, grey = (255, 255, 255), (0, 0, 0), (128, 128, 128)
    found = []
    for y in range(h - 1):
        row, below, i = rows[y], rows[y + 1], 0
        while i < w:
            if row[i] != white:
                i += 1
                continue
            start = i
            while i < w and row[i] == white:
                i += 1
            if (i < w and 12 <= i - start <= 40 and row[i] == black and below[i - 1] == grey and
                    below[i] == black and below[start] == white):
                found.append((gx + start, gy + y, i - start))
    return sorted(found)


def shown_percents(x, window, channels=12):
    """The percents the level sliders show, from their thumbs: full at the first channel's thumb,
    nothing at the third's (the levels the dimmer starts with); None while they show no such levels."""
    thumbs = slider_thumbs(x, window)
    if len(thumbs) != channels:
        return None
    top, bottom = thumbs[0][1], thumbs[2][1]
    if bottom - top < 50:
        return None
    return [round(100.0 * (bottom - t[1]) / (bottom - top)) for t in thumbs]


def near(shown, expected, slack=2):
    return shown is not None and all(abs(a - b) <= slack for a, b in zip(shown, expected))


def open_levels_sheet(args, x, network, program):
    """Device > Read From Device... puts the dimmer in the project; chosen in the device tree, its right-click
    menu's Channel Levels opens its sheet."""
    add_dimmer(x, program)
    return levels_sheet_from_tree(args, x, program)


def add_dimmer(x, program):
    """Device > Read From Device... puts the dimmer in the project."""
    empty = frame_pixels(x, program, TREE_AREA)
    dialog = menu(x, program, "d", "r", dialog="Search-List devices")
    answer(x, program, dialog)
    check(wait_until(lambda: frame_pixels(x, program, TREE_AREA) != empty, 15), "the dimmer shows in the device tree")


def levels_sheet_from_tree(args, x, program):
    """The dimmer's right-click menu in the device tree: Channel Levels opens its sheet."""
    # A click selects it, a right click opens its menu; Channel Levels is the third item from the end.
    select_row(x, program, DEVICE_ROW)
    gx, gy, _, _ = x.geometry(program.window)
    before = program.windows()
    x.click(gx + TREE_X, gy + DEVICE_ROW, button=3)
    x.wait_still(popup(x, program, before, "a right click opens the device's menu"))
    shot(args, x, "channel-levels-menu")
    x.key("Up", "Up", "Up", "Return")
    sheet = new_window(x, program, before, 10, name="Controller Settings 12 Channel Dimmer Box 3")
    check(sheet, "Channel Levels opens the dimmer's sheet: %r" % [x.name_of(w) for w in program.windows()])
    return sheet


def start_with_dimmer(args, x):
    network = Network(x, args)
    program = start(x, args, network, {"Options": {"D2Features": 1},
                                       "Loader": {"DeviceCode": 72, "Box": 3, "ReadEECfg": 0, "LoadFileData": 0}})
    check(network.state(DIMMER)["levels"][:5] == [255, 200, 0, 128, 0], "the dimmer starts with its levels: %r"
          % network.state(DIMMER))
    return network, program


def thumb_percents(x, window):
    """The percents the level sliders show, from their thumbs, once channel 1 is full and channel 5 at nothing."""
    thumbs = slider_thumbs(x, window)
    if len(thumbs) != 12:
        return None
    top, bottom = thumbs[0][1], thumbs[4][1]
    if bottom - top < 50:
        return None
    return [round(100.0 * (bottom - t[1]) / (bottom - top)) for t in thumbs]


def request_all_levels(x, network, sheet):
    """Request All Channels (Alt+A): the page asks the dimmer again, and shows what comes back."""
    since = len(network.packets)
    x.key("alt+a")
    check(network.heard_match(r"^AC .. 82 .. .. .. 48 00 03 01 01 00 01 00 0C", 10, since),
          "Request All Channels asks the dimmer: %r" % network.packets[since:])
    x.wait_still(sheet)


def case_channel_levels(args, x):
    """The dimmer read into the project and chosen in the device tree; its right-click menu's Channel
    Levels opens its sheet, which reads and shows the levels; a slider dragged to the top and another
    sent to the bottom by its key set those channels on the dimmer as they move, the others keep theirs;
    percents set by the arrow keys read back as set (Request All Channels), and Enter closes the sheet."""
    network, program = start_with_dimmer(args, x)
    since = len(network.packets)
    sheet = open_levels_sheet(args, x, network, program)
    # The page asks the dimmer for the levels of its channels 1 to 12 (a status request to 72 box 3) and
    # shows them: 255, 200, 0, 128 and 0.
    check(network.heard_match(r"^AC .. 82 .. .. .. 48 00 03 01 01 00 01 00 0C", 10, since),
          "the page asks the dimmer for its levels: %r" % network.packets[since:])
    expected = [100, 80, 0, 52] + [0] * 8
    check(wait_until(lambda: near(shown_percents(x, sheet), expected, 1), 20),
          "the sliders show the dimmer's levels: %r" % shown_percents(x, sheet))
    x.wait_still(sheet)
    shot(args, x, "channel-levels-read")
    # Channel 3's thumb dragged well past the top of its slider: the level goes out as it moves.
    thumbs = slider_thumbs(x, sheet)
    left, top, width = thumbs[2]
    start_x, start_y = left + width // 2, top + 5
    target = max(2, thumbs[0][1] - 100)
    x.move_mouse(start_x, start_y)
    x.xdo("mousedown", "1")
    last = start_y
    for i in range(1, 13):
        y = start_y - (start_y - target) * i // 12
        if y != last:
            x.move_mouse(start_x, y)
            last = y
        # A hand's pace: motions that come together are merged into one, and the level goes out as it moves.
        time.sleep(0.04)
    x.xdo("mouseup", "1")
    # 100 % goes out as level 254.
    network.wait_state(lambda st: st["levels"][2] == 254, "the dimmer's channel 3 is at full", 20, device=DIMMER)
    check(wait_until(lambda: (lambda t: len(t) == 12 and t[2][1] == t[0][1])(slider_thumbs(x, sheet)), 10),
          "channel 3's thumb stays at the top: %r" % slider_thumbs(x, sheet))
    # The dragged slider has the focus: Tab moves it to channel 4's, End takes that channel to nothing.
    x.key("Tab", "End")
    network.wait_state(lambda st: st["levels"][3] == 0, "the dimmer's channel 4 is off", 20, device=DIMMER)
    check(wait_until(lambda: (lambda t: len(t) == 12 and t[3][1] == t[4][1] and t[2][1] == t[0][1])(
        slider_thumbs(x, sheet)), 10), "channel 4's thumb is at the bottom: %r" % slider_thumbs(x, sheet))
    shot(args, x, "channel-levels-set")
    check(network.state(DIMMER)["levels"] == [255, 200, 254, 0] + [0] * 8,
          "the other channels keep their levels: %r" % network.state(DIMMER))
    # Up three times: 3 %, which goes out as level 7 and reads back as 3 % (not 0 %).
    x.key("Up", "Up", "Up")
    network.wait_state(lambda st: st["levels"][3] == 7, "channel 4 is at 3 %", 20, device=DIMMER)
    request_all_levels(x, network, sheet)
    check(near(thumb_percents(x, sheet), [100, 80, 100, 3] + [0] * 8, 1),
          "3 %% reads back as 3 %%: %r" % thumb_percents(x, sheet))
    # A click on channel 4's thumb gives it the keyboard again and leaves its level as it is (a level
    # read goes back as read); Page Up six times and Up four: 67 %, level 167, which reads back as 67 %
    # (not 64 %).
    left, top, width = slider_thumbs(x, sheet)[3]
    x.click(left + width // 2, top + 4)
    x.key(*(["Prior"] * 6 + ["Up"] * 4))
    network.wait_state(lambda st: st["levels"][3] == 167, "channel 4 is at 67 %", 20, device=DIMMER)
    request_all_levels(x, network, sheet)
    check(near(thumb_percents(x, sheet), [100, 80, 100, 67] + [0] * 8, 1),
          "67 %% reads back as 67 %%: %r" % thumb_percents(x, sheet))
    shot(args, x, "channel-levels-read-back")
    # Enter is OK: the sheet closes and the dimmer keeps the new levels.
    answer(x, program, sheet, "Return")
    # Nothing marks a level that does not go out: a while for a wrong one to reach the dimmer.
    time.sleep(0.5)
    check(network.state(DIMMER)["levels"] == [255, 200, 254, 167] + [0] * 8,
          "the dimmer keeps the new levels: %r" % network.state(DIMMER))
    check(program.process.poll() is None, "the program runs on")
    finish(x, program)


PRESETS = [63, 153, 255, 1, 128, 200, 7, 254, 0, 100, 250, 3]


def write_all_presets(x, network, what):
    """Write All Channels (Alt+C), once the page offers it (after its read): the dimmer takes one write."""
    writes = network.state(DIMMER)["writes"]
    for _ in range(5):
        x.key("alt+c")
        if wait_until(lambda: (network.pump(0.1), network.states[DIMMER]["writes"] > writes)[1], 4):
            return
    check(False, "%s: the dimmer takes the write: %r" % (what, network.state(DIMMER)))


def case_preset_levels(args, x):
    """The dimmer's Preset Levels page (Ctrl+Tab on its Channel Levels sheet) reads preset 1; Request All
    Channels and then Write All Channels untouched leave the dimmer's preset levels byte for byte as they
    were. A level typed without "%" is written as that percent; a cell that holds no level is named and
    nothing goes out."""
    network, program = start_with_dimmer(args, x)
    check(network.state(DIMMER)["presets"] == PRESETS, "the dimmer starts with its presets: %r"
          % network.state(DIMMER))
    sheet = open_levels_sheet(args, x, network, program)
    since = len(network.packets)
    x.key("ctrl+Tab")
    # The page asks for the levels of channels 1 to 12 in preset 1.
    check(network.heard_match(r"^AC .. .. .. .. .. 48 00 03 03 03 00 01 00 0C", 10, since),
          "the page asks for the preset's levels: %r" % network.packets[since:])
    x.wait_still(sheet)
    shot(args, x, "preset-levels-read")
    since = len(network.packets)
    x.key("alt+a")
    check(network.heard_match(r"^AC .. .. .. .. .. 48 00 03 03 03 00 01 00 0C", 10, since),
          "Request All Channels asks again: %r" % network.packets[since:])
    x.wait_still(sheet)
    write_all_presets(x, network, "Write All untouched")
    check(network.state(DIMMER)["presets"] == PRESETS,
          "the preset levels are as they were, byte for byte: %r" % network.state(DIMMER))
    # Round the three pages back to this one: channel 1's cell has the keyboard; "40" typed without
    # "%" goes out as 40 %.
    x.key("ctrl+Tab", "ctrl+Tab", "ctrl+Tab", "ctrl+a")
    x.type_text("40")
    x.wait_still(sheet)
    shot(args, x, "preset-levels-typed")
    write_all_presets(x, network, "40 typed")
    check(network.state(DIMMER)["presets"] == [100] + PRESETS[1:],
          "40 is written as 40 %% (level 100), the others as they were: %r" % network.state(DIMMER))
    x.wait_still(sheet)
    shot(args, x, "preset-levels-written")
    # A cell that holds no level: the message names it and nothing goes out.
    x.key("ctrl+Tab", "ctrl+Tab", "ctrl+Tab", "ctrl+a")
    x.type_text("abc")
    before = program.windows()
    told = len(program.status.messages)
    sent = len(network.packets)
    box = None
    for _ in range(3):
        x.key("alt+c")
        box = new_window(x, program, before, 4, name="Kestrune")
        if box:
            break
    check(box, "Write All Channels says what it cannot write: %r, the windows %r" % (
        program.status.messages[told:], [x.name_of(w) for w in program.windows()]))
    check(wait_until(lambda: any("the level of channel 1 \"abc\" is not a percent it can take (0% to 100%). Nothing was written." in m
                                 for m in program.status.messages[told:]), 10),
          "the message names the cell: %r" % program.status.messages[told:])
    x.wait_still(box)
    shot(args, x, "preset-levels-refused")
    answer(x, program, box)
    check(not any(" 48 00 03 03 03 " in p for p in network.packets[sent:] if p.startswith("AC") and
                  p.split()[2] == "85"), "nothing goes out: %r" % network.packets[sent:])
    check(network.state(DIMMER)["presets"] == [100] + PRESETS[1:], "the dimmer keeps its presets: %r"
          % network.state(DIMMER))
    # The cell still holds what was typed and not written: Escape asks, No closes.
    before = program.windows()
    x.activate(sheet)
    x.key("Escape")
    box = sheet_question(args, x, program, before, "preset-levels-question")
    answer(x, program, box, "n")
    check(wait_until(lambda: sheet not in program.windows(), 10), "No closes the sheet")
    finish(x, program)


def bmp_pixels(data):
    """A 1-bit Windows bitmap's pixels as rows of booleans from the top (True where the palette's colour is
    white), read from its own headers."""
    check(data[:2] == b"BM", "a Windows bitmap: %r" % data[:2])
    offset = struct.unpack("<I", data[10:14])[0]
    size, width, height, planes, bits = struct.unpack("<IiiHH", data[14:30])
    check(bits == 1 and planes == 1, "one bit a pixel: %d" % bits)
    palette = [data[14 + size + 4 * i:14 + size + 4 * i + 3] for i in range(2)]
    white = [p == b"\xff\xff\xff" for p in palette]
    row = (width + 31) // 32 * 4
    rows = []
    for y in range(abs(height)):
        start = offset + y * row
        rows.append([white[(data[start + x // 8] >> (7 - x % 8)) & 1] for x in range(width)])
    return rows if height < 0 else rows[::-1]


def case_capture_import(args, x):
    """Device > Screen Capture saves the panel's screen as a picture on the PC; Flash > Import
    File... copies a file from the PC into the project, which Flash > Save to device puts on the panel."""
    network, program = start_with_panel(args, x)
    select_row(x, program, DEVICE_ROW)
    # The simulated panel's screen (its first file is no page, so it shows no backdrop: all white) is
    # offered for saving as a Windows bitmap.
    picture = os.path.join(x.tmp, "panel-screen.bmp")
    before = program.windows()
    menu(x, program, "d", "c")
    dialog = new_window(x, program, before, 10, name="Save As")
    check(dialog, "the capture is offered for saving")
    shown(x, dialog)
    shot(args, x, "screen-capture-save")
    x.key("ctrl+a")
    x.type_text(picture)
    answer(x, program, dialog)
    check(wait_until(lambda: os.path.exists(picture), 10), "the panel's screen is saved to " + picture)
    with open(picture, "rb") as f:
        rows = bmp_pixels(f.read())
    check(len(rows) == 240 and all(len(r) == 320 and all(r) for r in rows),
          "the picture is the panel's white screen, 320 x 240")
    # Flash > Import File...: the Open dialog takes the typed path.
    source = os.path.join(x.tmp, "lobby.anm")
    with open(source, "wb") as f:
        f.write(b"Lobby and hall")
    select_row(x, program, DEVICE_ROW)
    dialog = menu(x, program, "l", "i", dialog="Open")
    x.key("ctrl+a")
    x.type_text(source)
    answer(x, program, dialog)
    expand_panel(x, program)
    check(wait_until(lambda: inked(x.pixels(*row_strip(x, program, PAGE_ROW + 16))), 10),
          "the imported file shows as the panel's fourth file")
    x.wait_still(tree_area(x, program))
    shot(args, x, "imported-file")
    # The copy is the panel's fourth file row: Flash > Save to device writes it.
    select_row(x, program, PAGE_ROW + 16)
    before = program.windows()
    menu(x, program, "l", "s")
    box = expect_box(args, x, program, before, "imported-overwrite", "Save asks whether to overwrite")
    answer(x, program, box, "Return")
    network.wait_state(lambda st: st["files"].get("lobby.anm") == (14, sum(b"Lobby and hall")),
                       "the panel holds the imported file")
    finish(x, program)


def write_s1_records(path, data):
    """The bytes as S1 records from address 0, 16 a line, with the S9 end record."""
    lines = []
    for address in range(0, len(data), 16):
        chunk = data[address:address + 16]
        body = bytes([len(chunk) + 3, address >> 8, address & 0xFF]) + chunk
        lines.append("S1" + body.hex().upper() + "%02X" % (~sum(body) & 0xFF))
    lines.append("S9030000FC")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def case_firmware(args, x):
    """Device > Update Firmware... on the touch panel: the file typed into the dialog, and the panel
    takes two images, the program's loader first."""
    network, program = start_with_panel(args, x)
    select_row(x, program, DEVICE_ROW)
    firmware = bytearray((i * 29 + 5) & 0xFF for i in range(300))
    firmware[0:5] = bytes([ord("B"), 2, 207, 0x04, 0x01])
    path = os.path.join(x.tmp, "panel.s19")
    write_s1_records(path, bytes(firmware))
    writes = network.state()["firmware"]
    dialog = menu(x, program, "d", "u", dialog="Update Device Firmware")
    shot(args, x, "firmware-dialog")
    x.key("alt+f")
    x.type_text(path)
    answer(x, program, dialog)
    network.wait_state(lambda st: st["firmware"] >= writes + 2, "the panel takes the loader and the firmware", 90)
    finish(x, program)


# The main view, without its scroll bar (from the main window's top left).
VIEW_AREA = (200, 150, 390, 300)


def no_image_read(x, program, told, what):
    """Nothing was read after mark told: a while for a wrong read to be said in the status bar."""
    time.sleep(1.0)
    check(not any("EEPROM image" in line for line in program.status.lines[told:]),
          "%s reads nothing: %r" % (what, program.status.lines[told:]))


def case_eeprom_read_asks(args, x):
    """The panel's EEPROM image changed by Device > LCD Settings, its item clicked again: each way of
    reading an image asks first (Flash > Read from device, the tree's menu, Device > Read From
    Device...), Escape reads nothing and the hex view keeps the edit; OK in Flash > Read's dialog asks
    before the panel's image replaces the edit: No keeps it, Yes reads the panel's image."""
    network, program = start_with_panel(args, x)
    expand_panel(x, program)
    select_row(x, program, EEPROM_ROW)
    menu(x, program, "v", "h")
    view = lambda: frame_pixels(x, program, VIEW_AREA)  # noqa: E731
    gx, gy, _, _ = x.geometry(program.window)
    x.wait_still((gx + VIEW_AREA[0], gy + VIEW_AREA[1], VIEW_AREA[2], VIEW_AREA[3]))
    device_image = view()
    sheet = menu(x, program, "d", "i", dialog="LCD Settings")
    x.key("alt+t", "ctrl+a")
    x.type_text("300")
    answer(x, program, sheet, "Return")
    check(wait_until(lambda: view() != device_image, 5), "the hex view shows the changed image")
    x.wait_still((gx + VIEW_AREA[0], gy + VIEW_AREA[1], VIEW_AREA[2], VIEW_AREA[3]))
    edited = view()
    # The item clicked again, as the technician does (apart from the last click by more than a double click).
    time.sleep(0.7)
    x.click(gx + TREE_X, gy + EEPROM_ROW)
    x.wait_still(tree_area(x, program))
    told = program.status.mark()
    dialog = menu(x, program, "l", "r", dialog="Read EEPROM Image from Device")
    shot(args, x, "eeprom-read-after-lcd-settings")
    answer(x, program, dialog, "Escape")
    no_image_read(x, program, told, "Escape in Flash > Read's dialog")
    check(view() == edited, "the hex view keeps the edit")
    # The tree's menu: Read from device is its first entry.
    before = program.windows()
    x.click(gx + TREE_X, gy + EEPROM_ROW, button=3)
    x.wait_still(popup(x, program, before, "a right click opens the image's menu"))
    shot(args, x, "eeprom-tree-menu")
    x.key("Down", "Return")
    dialog = new_window(x, program, before, 10, name="Read EEPROM Image from Device")
    check(dialog, "the tree menu's Read from device asks first: %r" % [x.name_of(w) for w in program.windows()])
    shown(x, dialog)
    answer(x, program, dialog, "Escape")
    no_image_read(x, program, told, "Escape in the tree menu's dialog")
    # Device > Read From Device...: the search dialog, with Load EE Config.
    dialog = menu(x, program, "d", "r", dialog="Search-List devices")
    answer(x, program, dialog, "Escape")
    no_image_read(x, program, told, "Escape in the device search")
    check(view() == edited, "the hex view still keeps the edit")
    # OK: the panel's image would replace the edit, so it asks first, naming the image and the panel; No
    # reads nothing and keeps the edit.
    dialog = menu(x, program, "l", "r", dialog="Read EEPROM Image from Device")
    before = program.windows()
    answer(x, program, dialog, "Return")
    box = expect_box(args, x, program, before, "eeprom-read-asks-before-replacing",
                     "OK in Flash > Read's dialog asks before the panel's image replaces the edit")
    check(said(program, "The EEPROM image of Touch Panel Box 2 in the project has changes that are not on the "
                        "device."), "the question names the image and the panel: %r" % program.status.messages[-1:])
    answer(x, program, box, "n")
    check(wait_until(lambda: any(line.endswith("Touch Panel Box 2: nothing read; the project keeps its changed "
                                               "EEPROM image.") for line in program.status.lines[told:]), 10),
          "No: the status bar says the image was kept: %r" % program.status.lines[told:])
    no_image_read(x, program, program.status.mark(), "No to the question")
    check(view() == edited, "No: the hex view keeps the edit")
    # Yes: the panel's image replaces the edit.
    told = program.status.mark()
    dialog = menu(x, program, "l", "r", dialog="Read EEPROM Image from Device")
    before = program.windows()
    answer(x, program, dialog, "Return")
    box = expect_box(args, x, program, before, "eeprom-read-asks-again", "asked again")
    answer(x, program, box, "y")
    program.status.wait_done(told, "the image is read")
    check(any(line.startswith("Read the EEPROM image from Touch Panel Box 2.") for line in program.status.lines[told:]),
          "the status bar says the image was read: %r" % program.status.lines[told:])
    check(wait_until(lambda: view() == device_image, 10), "the hex view shows the panel's image again")
    shot(args, x, "eeprom-read-ok")
    finish(x, program)


def case_tree_menu_greys(args, x):
    """The tree's menu of the panel's EEPROM image shows Delete File greyed: chosen with the keys (as a
    person may), it asks nothing and the menu stays open until Escape."""
    network, program = start_with_panel(args, x)
    expand_panel(x, program)
    select_row(x, program, EEPROM_ROW)
    gx, gy, _, _ = x.geometry(program.window)
    before = program.windows()
    x.click(gx + TREE_X, gy + EEPROM_ROW, button=3)
    opened = popup(x, program, before, "a right click opens the image's menu")
    x.wait_still(opened)
    shot(args, x, "eeprom-menu-delete-greyed")
    # Read from device, Save to device, Import File, Export File, Delete File.
    x.key("Down", "Down", "Down", "Down", "Down")
    x.wait_still(opened)
    shot(args, x, "eeprom-menu-delete-chosen")
    x.key("Return")
    # A while for a question to come, as it did when the entry was offered.
    time.sleep(1.5)
    check(not boxes(x, program, before), "the greyed Delete File asks nothing: %r"
          % [x.name_of(w) for w in program.windows()])
    check(opened in program.windows(), "the menu stays open")
    x.key("Escape")
    check(wait_until(lambda: opened not in program.windows(), 10), "Escape closes the menu")
    finish(x, program)


# The first byte of the hex editor's first row (from the main window's top left), and its characters'
# column (the caret blinks in the bytes' column).
HEX_FIRST_BYTE = (245, 140)
HEX_ROWS = (570, 132, 170, 44)


def hex_rows(x, program):
    gx, gy, _, _ = x.geometry(program.window)
    return gx + HEX_ROWS[0], gy + HEX_ROWS[1], HEX_ROWS[2], HEX_ROWS[3]


def read_and_edit_page(x, program):
    """The panel's page read from it and shown in the hex editor, whose first byte is typed over (0x21
    becomes 0x41): the hex rows' pictures before and after the change."""
    expand_panel(x, program)
    select_row(x, program, PAGE_ROW)
    told = program.status.mark()
    menu(x, program, "l", "r")
    program.status.wait_done(told, "the page is read")
    menu(x, program, "v", "h")
    original = x.wait_still(hex_rows(x, program))
    gx, gy, _, _ = x.geometry(program.window)
    x.click(gx + HEX_FIRST_BYTE[0], gy + HEX_FIRST_BYTE[1])
    x.type_text("41")
    check(wait_until(lambda: x.pixels(*hex_rows(x, program)) != original, 5), "the hex editor shows the change")
    return original, x.wait_still(hex_rows(x, program))


def case_read_edited_asks(args, x):
    """A page read from the panel and changed in the developer's hex editor: Flash > Read from device asks
    first, naming the page and the panel, and No keeps the change; Device > Load All Files asks once and No
    loads the other files and keeps the page (the status bar says so); Flash > Delete File asks about the
    project once, naming the change, and Cancel keeps it; a new page given its number asks, naming the change,
    and No keeps it; Yes to Flash > Read reads the page."""
    network, program = start_with_panel(args, x, {"Options": {"TBA": 0x100}})
    original, edited = read_and_edit_page(x, program)
    shot(args, x, "page-edited")
    # Flash > Read from device: asked first; No reads nothing.
    network.pump(0.5)  # what the network heard so far: the earlier reads
    since, told = len(network.packets), program.status.mark()
    before = program.windows()
    menu(x, program, "l", "r")
    box = expect_box(args, x, program, before, "read-edited-asks", "reading over the changed page asks first")
    check(wait_until(lambda: any("PAGE0001PAG_ in the project has changes that are not on Touch Panel Box 2."
                                 in m for m in program.status.messages), 5, 0.1),
          "the question names the page and the panel: %r" % program.status.messages)
    answer(x, program, box, "n")
    check(wait_until(lambda: any("nothing read" in line for line in program.status.lines[told:]), 5, 0.1),
          "the status bar says nothing was read: %r" % program.status.lines[told:])
    page = "50 41 47 45 30 30 30 31 50 41 47 5F"
    check(not network.heard_match(page, 2, since), "nothing asks the panel for the page: %r" % network.packets[since:])
    check(x.wait_still(hex_rows(x, program)) == edited, "the hex editor keeps the change")
    # Device > Load All Files from Device: one question; No loads the rest and keeps the page.
    select_row(x, program, DEVICE_ROW)
    network.pump(0.5)
    since, told = len(network.packets), program.status.mark()
    before = program.windows()
    menu(x, program, "d", "l")
    box = expect_box(args, x, program, before, "load-all-edited-asks", "loading all files asks first")
    answer(x, program, box, "n")
    program.status.wait_done(told, "the other files are loaded")
    check(any(line.endswith("All 3 transfers done.  Kept the changed PAGE0001PAG_.")
              for line in program.status.lines[told:]),
          "the status bar says the page was kept: %r" % program.status.lines[told:])
    check(network.heard_match("41 52 45 41 4E 41 4D 45 41 4E 4D 5F", 1, since), "the other file is read")
    check(not network.heard_match(page, 1, since), "the page is not read: %r" % network.packets[since:])
    select_row(x, program, PAGE_ROW)
    check(x.wait_still(hex_rows(x, program)) == edited, "the page keeps the change")
    shot(args, x, "load-all-kept-the-page")
    # Flash > Delete File: No for the device; then one question names the file and the change it would lose,
    # and Cancel keeps both.
    told = program.status.mark()
    before = program.windows()
    menu(x, program, "l", "d")
    box = expect_box(args, x, program, before, "delete-edited-device", "Delete File asks about the device")
    answer(x, program, box, "n")
    box = expect_box(args, x, program, before, "delete-edited-project", "then about the project")
    question = "Delete File | PAGE0001PAG_ | from Kestrune |  | 1 file in the project has changes that are not " \
               "on Touch Panel Box 2: | PAGE0001PAG_ |  | Deleting PAGE0001PAG_ from the project loses the changes."
    check(said(program, question), "one question names the file and its change: %r" % program.status.messages[-1:])
    answer(x, program, box, "Escape")
    check(wait_until(lambda: any(line.endswith("nothing done; the project keeps its changed PAGE0001PAG_.")
                                 for line in program.status.lines[told:]), 5),
          "Cancel keeps the page: %r" % program.status.lines[told:])
    check(not boxes(x, program, before), "Cancel asks nothing more: %r" % program.status.messages[-1:])
    check(x.wait_still(hex_rows(x, program)) == edited, "the page keeps the change after Delete File")
    # File > New, New Page, given page 1's number: the sheet's question names the change it would lose; No
    # leaves the sheet open, Escape closes it, and the page keeps its change.
    sheet = new_page_sheet(args, x, program)
    x.key("alt+n", "ctrl+a")
    x.type_text("1")
    x.key("Return")
    box = expect_box(args, x, program, before + [sheet], "new-page-over-edited", "the new page's number asks")
    question = "Page 1 already exists. | Do you want to replace it with the new page? |  | 1 file in the project " \
               "has changes that are not on Touch Panel Box 2: | PAGE0001PAG_ |  | Replacing it with the new page " \
               "loses the changes."
    check(said(program, question), "the question names the changed page: %r" % program.status.messages[-1:])
    answer(x, program, box, "n")
    check(sheet in program.windows(), "No leaves the sheet open")
    answer(x, program, sheet, "Escape")
    select_row(x, program, PAGE_ROW)
    check(x.wait_still(hex_rows(x, program)) == edited, "the page keeps the change after New Page")
    # Yes to Flash > Read from device: the panel's page replaces the change.
    told = program.status.mark()
    before = program.windows()
    menu(x, program, "l", "r")
    box = expect_box(args, x, program, before, "read-edited-asks-again", "reading over the change asks again")
    answer(x, program, box, "y")
    program.status.wait_done(told, "the page is read")
    check(wait_until(lambda: x.pixels(*hex_rows(x, program)) == original, 10), "the hex editor shows the panel's page")
    finish(x, program)


def said(program, text, timeout=5):
    """Whether a message box the program showed said the text."""
    return wait_until(lambda: any(text in m for m in program.status.messages), timeout, 0.1)


def dismiss_until_done(x, program, told, said_from, texts, what, timeout=60):
    """Presses Return in each message box that comes until the status bar says the transfers after mark told
    have ended, the boxes shown since message number said_from have said each of the texts, and as many boxes
    have been closed as said them. The status bar says first how the batch ended; the box that tells its last
    failure comes after that line, from the program's loop, so the line alone does not tell that no box is
    still to come."""
    before = [program.window]
    answered = 0
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        open_boxes = boxes(x, program, before)
        if open_boxes:
            answer(x, program, open_boxes[0], "Return")
            answered += 1
            continue
        telling = [m for m in program.status.messages[said_from:] if any(text in m for text in texts)]
        if (any(Status.DONE.search(line) for line in program.status.lines[told:])
                and all(any(text in m for m in telling) for text in texts) and answered >= len(telling)):
            return
        time.sleep(0.2)
    check(False, "%s: the status bar says %r; the boxes said %r, %d of them closed"
          % (what, program.status.lines[told:], program.status.messages[said_from:], answered))


def case_save_failed_keeps_edits(args, x):
    """A page changed in the developer's hex editor and saved to a panel that does not answer: the write
    fails and says so, and the change still counts as not on the panel, so Flash > Read from device asks
    first and No keeps it. Then a read that the panel holds up a while, during which the page is changed
    again: when it arrives it asks whether to replace the change, and No keeps it (the status bar says so).
    Saved to the panel when it answers, the page reads back without a question."""
    network, program = start_with_panel(args, x, {"Options": {"TBA": 0x100, "RetryDelay": 1500, "Retries": 3}})
    network.keep_reading()
    original, edited = read_and_edit_page(x, program)
    # Flash > Save to device with the panel switched off: Yes to overwrite, and the write fails, said in a box.
    network.power(False)
    told = program.status.mark()
    before = program.windows()
    menu(x, program, "l", "s")
    box = expect_box(args, x, program, before, "save-silent-overwrite", "Save asks whether to overwrite")
    answer(x, program, box, "Return")  # Yes
    said_from = len(program.status.messages)
    box = expect_box(args, x, program, before, "save-silent-failed", "the failed write is told", 30)
    check(said(program, "Touch Panel Box 2 did not answer: PAGE0001PAG_ was not written."),
          "the box says the page was not written: %r" % program.status.messages)
    # The file list read after the write fails too: each failure is told, and no box is left to come.
    dismiss_until_done(x, program, told, said_from,
                       ("PAGE0001PAG_ was not written.", "Touch Panel Box 2 did not answer: the file list was not read."),
                       "the write and the file list end")
    check(x.wait_active(program.window, 10), "the main window has the keyboard again once the boxes are closed")
    network.power(True)
    check(network.state()["files"].get("PAGE0001PAG_") == (40, 40 * 0x21), "the panel still holds its own page")
    # Flash > Read from device: the change is not on the panel, so it asks first; No keeps it.
    told = program.status.mark()
    before = program.windows()
    menu(x, program, "l", "r")
    box = expect_box(args, x, program, before, "read-after-failed-save", "reading over the unsaved change asks")
    check(said(program, "PAGE0001PAG_ in the project has changes that are not on Touch Panel Box 2."),
          "the question names the page and the panel: %r" % program.status.messages)
    answer(x, program, box, "n")
    check(x.wait_still(hex_rows(x, program)) == edited, "the hex editor keeps the change")
    # Yes this time, with the panel holding up the page's block until the page is changed again: the change
    # is made while the read runs, whatever the machine's pace.
    network.hold("PAGE0001PAG_", 1)
    told = program.status.mark()
    before = program.windows()
    menu(x, program, "l", "r")
    box = expect_box(args, x, program, before, "read-edited-again", "reading over the change asks again")
    answer(x, program, box, "y")
    network.wait_held("the page's block")
    check(wait_until(lambda: any("reading PAGE0001PAG_" in line for line in program.status.lines[told:]),
                     5, 0.1), "the read runs: %r" % program.status.lines[told:])
    gx, gy, _, _ = x.geometry(program.window)
    x.click(gx + HEX_FIRST_BYTE[0], gy + HEX_FIRST_BYTE[1])
    x.type_text("42")
    check(wait_until(lambda: x.pixels(*hex_rows(x, program)) != edited, 5), "the hex editor shows the new change")
    changed = x.wait_still(hex_rows(x, program))
    network.release()
    box = expect_box(args, x, program, before, "read-arrives-over-change", "the read asks when it arrives", 30)
    check(said(program, "PAGE0001PAG_ was changed in the project while it was being read from Touch Panel Box 2."),
          "the question names the page and the panel: %r" % program.status.messages)
    answer(x, program, box, "n")
    program.status.wait_done(told, "the read and the file list end")
    check(wait_until(lambda: any(line.endswith("Kept the changed PAGE0001PAG_.")
                                 for line in program.status.lines[told:]), 5, 0.1),
          "the status bar says the change was kept: %r" % program.status.lines[told:])
    check(x.wait_still(hex_rows(x, program)) == changed, "the hex editor keeps the new change")
    shot(args, x, "read-kept-the-change")
    # Saved to the panel that answers now: it holds the change, and a read asks nothing.
    told = program.status.mark()
    before = program.windows()
    menu(x, program, "l", "s")
    box = expect_box(args, x, program, before, "save-overwrite", "Save asks whether to overwrite")
    answer(x, program, box, "Return")
    program.status.wait_done(told, "the page is written")
    # Its first byte is 0x42 now, the others as the panel had them.
    network.wait_state(lambda st: st["files"].get("PAGE0001PAG_", (0, 0))[1] == 40 * 0x21 + 0x42 - 0x21,
                       "the panel holds the changed page")
    told = program.status.mark()
    before = program.windows()
    menu(x, program, "l", "r")
    program.status.wait_done(told, "the page is read back")
    check(not boxes(x, program, before), "the read asks nothing: %r" % program.status.messages[-1:])
    check(x.wait_still(hex_rows(x, program)) == changed, "the page reads back as it was saved")
    finish(x, program)


def case_unchanged_asks_nothing(args, x):
    """A project saved, then Device > Diagnostics opened and closed with Escape, nothing changed:
    Device > Read From Device reads the panel's image without a question about changes. Load All
    with the panel switched off fails (its boxes say so); File > Exit then ends the program without
    asking to save: the project is as it was saved."""
    network, program = start_with_panel(args, x, {"Options": {"RetryDelay": 200, "Retries": 1}})
    network.keep_reading()
    project = os.path.join(x.tmp, "unchanged.qnp")
    x.activate(program.window)
    save_as(x, program, project)
    saved = open(project, "rb").read()
    expand_panel(x, program)
    select_row(x, program, DEVICE_ROW)
    sheet = menu(x, program, "d", "g", dialog="Controller Settings Touch Panel Box 2")
    # The sheet is closed with nothing changed.
    x.wait_still(sheet)
    shot(args, x, "diagnostics-open")
    answer(x, program, sheet, "Escape")
    check(x.wait_active(program.window, 10), "the main window has the keyboard again")
    # Read From Device with "Load EE Config": the image is read at once, nothing asked.
    said_from = len(program.status.messages)
    told = program.status.mark()
    before = program.windows()
    dialog = menu(x, program, "d", "r", dialog="Search-List devices")
    answer(x, program, dialog, "Return")
    program.status.wait_done(told, "the listing and the image are read")
    check(not boxes(x, program, before) and not program.status.messages[said_from:],
          "reading the image asks nothing: %r" % program.status.messages[said_from:])
    check(any("EEPROM image" in line for line in program.status.lines[told:]),
          "the status bar says the image was read: %r" % program.status.lines[told:])
    shot(args, x, "diagnostics-then-read")
    # Load All Files with the panel switched off: nothing to ask, and every transfer fails.
    network.power(False)
    select_row(x, program, DEVICE_ROW)
    said_from = len(program.status.messages)
    told = program.status.mark()
    menu(x, program, "d", "l")
    dismiss_until_done(x, program, told, said_from, ("did not answer",), "the loads fail")
    check(not any("has changes" in m or "have changes" in m for m in program.status.messages[said_from:]),
          "Load All asks about no changes: %r" % program.status.messages[said_from:])
    # File > Exit: the project is as it was saved, so nothing is asked and the program ends.
    said_from = len(program.status.messages)
    menu(x, program, "f", "x")
    check(program.wait_exit(20) is not None,
          "Exit ends the program: the boxes said %r" % program.status.messages[said_from:])
    check(not any("Save changes" in m for m in program.status.messages[said_from:]),
          "Exit asks nothing: %r" % program.status.messages[said_from:])
    check(open(project, "rb").read() == saved, "the project file is as it was saved")


def case_eeprom_edits_kept(args, x):
    """The panel's EEPROM image selected: the Flash menu shows Delete File greyed, and its letter asks and
    deletes nothing. The image changed by Device > LCD Settings: Device > Read From Device asks, after its
    search dialog, before the panel's image replaces the change; No reads the file list and keeps the
    change, Cancel reads nothing; Delete device asks one question naming the change, and No keeps it;
    Yes reads the panel's image."""
    network, program = start_with_panel(args, x)
    expand_panel(x, program)
    select_row(x, program, EEPROM_ROW)
    menu(x, program, "v", "h")
    gx, gy, _, _ = x.geometry(program.window)
    view_area = (gx + VIEW_AREA[0], gy + VIEW_AREA[1], VIEW_AREA[2], VIEW_AREA[3])
    view = lambda: frame_pixels(x, program, VIEW_AREA)  # noqa: E731
    x.wait_still(view_area)
    device_image = view()
    # Flash: Delete File greyed for the image; its letter does nothing.
    before = program.windows()
    x.activate(program.window)
    x.key("alt+l")
    flash = popup(x, program, before, "Alt+L opens the Flash menu")
    x.wait_still(flash)
    shot(args, x, "flash-menu-eeprom")
    # Read from device, Save to device, Import File, Export File, Delete File ...
    check(flash_entry_greyed(x, flash, 4, 1), "Delete File is greyed for the image: %r" % menu_entries(x, flash))
    since = len(network.packets)
    x.key("d")
    time.sleep(1.5)
    check(not boxes(x, program, before), "Delete File asks nothing: %r" % program.status.messages[-1:])
    x.key("Escape")
    check(wait_until(lambda: flash not in program.windows(), 10), "Escape closes the menu")
    check(not network.heard_match("72 65 61 64 65 65", 1, since), "nothing names readee to the panel")
    # The image changed by LCD Settings.
    sheet = menu(x, program, "d", "i", dialog="LCD Settings")
    x.key("alt+t", "ctrl+a")
    x.type_text("300")
    answer(x, program, sheet, "Return")
    check(wait_until(lambda: view() != device_image, 5), "the hex view shows the changed image")
    x.wait_still(view_area)
    edited = view()
    # Device > Read From Device..., OK: asked; No reads the file list and keeps the change.
    for key, what in (("n", "No"), ("Escape", "Cancel")):
        told = program.status.mark()
        before = program.windows()
        dialog = menu(x, program, "d", "r", dialog="Search-List devices")
        answer(x, program, dialog, "Return")
        box = expect_box(args, x, program, before, "read-device-edited-image-" + what.lower(),
                         "Read From Device asks about the changed image")
        check(said(program, "The EEPROM image of Touch Panel Box 2 in the project has changes that are not on the "
                            "device."), "the question names the image and the panel: %r" % program.status.messages)
        answer(x, program, box, key)
        program.status.wait_done(told, what)
        ending = "Kept the changed EEPROM image." if what == "No" else \
            "Touch Panel Box 2: nothing read; the project keeps its changed EEPROM image."
        check(any(line.endswith(ending) for line in program.status.lines[told:]),
              "%s: the status bar says %r: %r" % (what, ending, program.status.lines[told:]))
        check(not any("EEPROM image from" in line for line in program.status.lines[told:]),
              "%s reads no image: %r" % (what, program.status.lines[told:]))
        x.wait_still(view_area)
        check(view() == edited, "%s: the hex view keeps the change" % what)
    # Device > Delete device: one question names the device and the change it would lose; No keeps both.
    told = program.status.mark()
    before = program.windows()
    menu(x, program, "d", "d")
    box = expect_box(args, x, program, before, "delete-device-edited", "Delete device asks")
    question = "Delete | Touch Panel | from the project? |  | 1 file in the project has changes that are not " \
               "on Touch Panel Box 2: | EEPROM image |  | Deleting the device from the project loses the changes."
    check(said(program, question), "one question names the device and its changed image: %r"
          % program.status.messages[-1:])
    answer(x, program, box, "n")
    check(wait_until(lambda: any(line.endswith("nothing done; the project keeps its changed EEPROM image.")
                                 for line in program.status.lines[told:]), 5),
          "No keeps the device: %r" % program.status.lines[told:])
    check(not boxes(x, program, before), "No asks nothing more: %r" % program.status.messages[-1:])
    x.wait_still(view_area)
    check(view() == edited, "the hex view still shows the changed image")
    # Yes: the panel's image replaces the change.
    told = program.status.mark()
    before = program.windows()
    dialog = menu(x, program, "d", "r", dialog="Search-List devices")
    answer(x, program, dialog, "Return")
    box = expect_box(args, x, program, before, "read-device-edited-image-yes", "asked again")
    answer(x, program, box, "y")
    program.status.wait_done(told, "the image is read")
    check(wait_until(lambda: view() == device_image, 10), "the hex view shows the panel's image again")
    finish(x, program)


IR_ROW = 181  # the IR device's row, below the (closed) panel's


def new_ir_device(args, x, program, picture=None):
    """Device > New device, IR Device, box 1 (the box Search-List devices offers), then the device's row
    selected and opened in the tree. With a picture name, the chooser is shot with IR Device chosen."""
    select_row(x, program, DEVICE_ROW)
    chooser = menu(x, program, "d", "w", dialog="New")
    x.type_text("IR")
    x.wait_still(chooser)
    if picture:
        shot(args, x, picture)
    before = program.windows()
    x.key("Return")
    search = new_window(x, program, before, 10, name="Search-List devices")
    check(search, "the IR device's box is asked for: %r" % [x.name_of(w) for w in program.windows()])
    shown(x, search)
    answer(x, program, search, "Return")
    check(wait_until(lambda: inked(x.pixels(*row_strip(x, program, IR_ROW))), 10), "the IR device joins the tree")
    select_row(x, program, IR_ROW)
    x.key("KP_Add")


def case_new_ir_device(args, x):
    """Device > New device, IR Device, box 1: the database, components and models the program made with it
    are nobody's edits, so Device > Load All Files from Device asks nothing about them. Its Components
    item: the Flash menu shows Read from device and Save to device greyed, and Save's letter asks and writes
    nothing; the tree's menu of the item offers neither."""
    network, program = start_with_panel(args, x)
    new_ir_device(args, x, program, "new-ir-device-chosen")
    x.wait_still(tree_area(x, program))
    shot(args, x, "new-ir-device-tree")
    # Load All: no question about the copies the program made.
    said_from = len(program.status.messages)
    told = program.status.mark()
    before = program.windows()
    menu(x, program, "d", "l")
    program.status.wait_done(told, "Load All on the new IR device ends")
    check(not boxes(x, program, before) and not program.status.messages[said_from:],
          "Load All asks nothing about the program's own copies: %r" % program.status.messages[said_from:])
    x.wait_still(tree_area(x, program))
    shot(args, x, "new-ir-device-loaded")
    # The Components item: the EEPROM image, the database, then Components.
    x.key("Down", "Down", "Down")
    x.wait_still(tree_area(x, program))
    shot(args, x, "ir-components-selected")
    # The tree's menu of Components offers neither Read nor Save.
    gx, gy, _, _ = x.geometry(program.window)
    components_row = IR_ROW + 3 * 16
    before = program.windows()
    x.click(gx + TREE_X + 16, gy + components_row, button=3)
    opened = popup(x, program, before, "a right click opens the Components item's menu")
    x.wait_still(opened)
    shot(args, x, "ir-components-tree-menu")
    entries = menu_entries(x, opened)
    check(len(entries) == 2, "the menu offers Play IR Codes and Identify IR Channels only: %r" % entries)
    x.key("Escape")
    check(wait_until(lambda: opened not in program.windows(), 10), "Escape closes the menu")
    files = network.state("172:1")["files"]
    told = program.status.mark()
    before = program.windows()
    x.activate(program.window)
    x.key("alt+l")
    flash = popup(x, program, before, "Alt+L opens the Flash menu")
    x.wait_still(flash)
    shot(args, x, "ir-components-flash-menu")
    # Read from device, Save to device, Import, Export, Delete, Learn, Play, Identify IR Channels ...
    check(flash_entry_greyed(x, flash, 0, 7), "Read from device is greyed for Components: %r" % menu_entries(x, flash))
    check(flash_entry_greyed(x, flash, 1, 7), "Save to device is greyed for Components: %r" % menu_entries(x, flash))
    x.key("s")
    time.sleep(1.5)
    check(not boxes(x, program, before), "Save to device asks nothing: %r" % program.status.messages[-1:])
    check(flash in program.windows(), "the greyed entry leaves the menu open")
    x.key("Escape")
    check(wait_until(lambda: flash not in program.windows(), 10), "Escape closes the menu")
    time.sleep(1.0)
    check(not any("Wrote" in line for line in program.status.lines[told:]),
          "nothing is said to be written: %r" % program.status.lines[told:])
    check(network.state("172:1")["files"] == files, "the IR device's files are as they were")
    finish(x, program)


def menu_entries(x, window):
    """The entries a shown menu draws, top to bottom: for each run of rows with text on the menu's face
    (separators are thinner), whether it holds black ink and whether it holds the grey of disabled text."""
    left, top, width, height = x.geometry(window)
    rows = grab(x, left, top, width, height)
    face = rows[height // 2][3]
    entries, start = [], None
    for y in range(2, height - 2):
        row = rows[y][4:width - 4]
        inked = any(max(abs(p[i] - face[i]) for i in range(3)) > 40 for p in row)
        if inked and start is None:
            start = y
        elif not inked and start is not None:
            if y - start >= 5:
                run = [p for r in rows[start:y] for p in r[4:width - 4]]
                entries.append({"top": start, "bottom": y, "black": any(max(p) < 60 for p in run),
                                "grey": any(100 < p[0] < 180 and max(p) - min(p) < 16 for p in run)})
            start = None
    return entries


def flash_entry_greyed(x, window, index, control):
    """Whether the Flash menu's entry at that place (separators not counted) is drawn greyed, while the
    entry at the control place is drawn in black as an enabled one."""
    entries = menu_entries(x, window)
    check(len(entries) > max(index, control), "the Flash menu shows its entries: %r" % entries)
    check(entries[control]["black"], "the enabled entry is drawn black: %r" % entries)
    return not entries[index]["black"] and entries[index]["grey"]

def text_lines(x, program):
    """The lines of text the main view shows near its top: (top, bottom, leftmost, rightmost) of each run of
    rows with dark pixels, from the main window's top left, and the view's right edge."""
    gx, gy, gw, _ = x.geometry(program.window)
    left, top = 207, 134  # inside the view's edges
    rows = grab(x, gx + left, gy + top, gw - left - 4, 120)
    # The view's white ends at its scroll bar or border.
    edge = max(i for i, p in enumerate(rows[5]) if p == (255, 255, 255))
    lines, start = [], None
    for y, row in enumerate(rows):
        dark = [i for i, p in enumerate(row[:edge]) if max(p) < 100]
        if dark and start is None:
            start, first, last = y, min(dark), max(dark)
        elif dark:
            first, last = min(first, min(dark)), max(last, max(dark))
        elif start is not None:
            lines.append((top + start, top + y, left + first, left + last))
            start = None
    if start is not None:
        lines.append((top + start, top + len(rows), left + first, left + last))
    # An underscore below its letters is part of their line.
    merged = []
    for line in lines:
        if merged and line[0] - merged[-1][1] <= 2:
            last = merged.pop()
            line = (last[0], line[1], min(last[2], line[2]), max(last[3], line[3]))
        merged.append(line)
    return merged, left + edge


def case_hex_rows(args, x):
    """View > Hex Data of the panel's page (40 bytes): below its name, each row shows whole on its own line,
    its sixteen bytes and their characters, at the main window's first width and at 800 pixels; at 640 the
    rows run past the view, which scrolls sideways (the horizontal wheel) to their characters, still one line
    a row."""
    network, program = start_with_panel(args, x)
    expand_panel(x, program)
    select_row(x, program, PAGE_ROW)
    told = program.status.mark()
    menu(x, program, "l", "r")
    program.status.wait_done(told, "the page is read")
    menu(x, program, "v", "h")

    def shown(width, what):
        x.xdo("windowsize", program.window, width, 600)
        check(wait_until(lambda: x.geometry(program.window)[2] == width, 10), "%s: the window is resized" % what)
        gx, gy, gw, _ = x.geometry(program.window)
        x.wait_still((gx + 207, gy + 134, gw - 211, 120))
        lines, edge = text_lines(x, program)
        # The name, then three rows; a row that wrapped would make more lines.
        check(len(lines) == 4, "%s: the name and three rows, one line each: %r" % (what, lines))
        return lines, edge

    for width in (960, 800):
        lines, edge = shown(width, "%d pixels" % width)
        shot(args, x, "hex-rows-%d" % width)
        full = [line[3] - line[2] for line in lines[1:3]]
        check(full[0] == full[1] and full[0] > (lines[3][3] - lines[3][2]),
              "%d pixels: the full rows are as long, the last shorter: %r" % (width, lines))
        check(lines[1][3] < edge - 2, "%d pixels: the row ends inside the view: %r, view to %d" % (width, lines, edge))
        whole = full[0]
    lines, edge = shown(640, "640 pixels")
    check(lines[1][3] >= edge - 9, "640 pixels: the rows run past the view: %r, view to %d" % (lines, edge))
    shot(args, x, "hex-rows-640")
    gx, gy, gw, _ = x.geometry(program.window)
    for _ in range(20):
        x.click(gx + gw // 2, gy + 300, button=7)  # the horizontal wheel, to the right
    x.wait_still((gx + 207, gy + 134, gw - 211, 120))
    lines, edge = text_lines(x, program)
    shot(args, x, "hex-rows-640-scrolled")
    # The short name went out to the left with the rows' starts.
    check(len(lines) == 3 and lines[0][3] == lines[1][3] and lines[0][3] < edge - 2,
          "640 pixels, scrolled: the rows' characters show, one line a row: %r, view to %d" % (lines, edge))
    check(lines[0][3] - lines[0][2] < whole, "640 pixels, scrolled: the rows' starts went out to the left: %r" % lines)
    finish(x, program)


BIG_FILE = "BIGFILE_DAT_"


def leave_ways(args, x, program, project):
    """The ways of leaving the project, each a function that starts it, with the action its question names."""
    def exit_menu():
        menu(x, program, "f", "x")

    def alt_f4():
        x.activate(program.window)
        x.key("alt+F4")

    def close_box():
        # The window manager's close button, at the right end of its title bar.
        gx, gy, gw, _ = x.geometry(program.window)
        extents = x.frame_extents(program.window) or (0, 0, 20, 0)
        x.click(gx + gw + extents[1] - 12, gy - extents[2] // 2)

    def sigterm():
        program.process.send_signal(signal.SIGTERM)

    def new_project():
        before = program.windows()
        x.activate(program.window)
        x.key("ctrl+n")
        chooser = new_window(x, program, before, 10, name="New")
        check(chooser, "Ctrl+N opens the New dialog")
        shown(x, chooser)
        x.key("Home", "Return")  # New Project

    def open_project():
        before = program.windows()
        x.activate(program.window)
        x.key("ctrl+o")
        dialog = new_window(x, program, before, 10, name="Open")
        check(dialog, "Ctrl+O opens the Open dialog")
        shown(x, dialog)
        x.key("ctrl+a")
        x.type_text(project)
        x.key("Return")

    return [("File > Exit", exit_menu, "exit"), ("Alt+F4", alt_f4, "exit"), ("the close box", close_box, "exit"),
            ("SIGTERM", sigterm, "exit"), ("File > New", new_project, "start a new project"),
            ("File > Open", open_project, "open another project")]


def case_leave_during_load(args, x):
    """While Device > Load All Files from Device runs, each way of leaving the project (Exit, Alt+F4, the
    close box, SIGTERM, New, Open) asks whether to stop the load and then whether to save the changes:
    Yes and then Cancel leave the program as it was, and the load goes on to its end."""
    # The panel holds up the large file while the questions are open: the most tries the program takes, to
    # outlast them.
    network, program = start_with_panel(args, x, {"Options": {"Retries": 20}})
    network.fill(BIG_FILE, 20000)
    # The large file's packets are many.
    network.keep_reading()
    project = os.path.join(x.tmp, "other.qnp")
    # A saved project to open; the loads below change the open one again.
    before = program.windows()
    x.activate(program.window)
    x.key("ctrl+s")
    dialog = new_window(x, program, before, 10, name="Save As")
    check(dialog, "Ctrl+S opens the Save As dialog")
    shown(x, dialog)
    x.type_text(project)
    answer(x, program, dialog, "Return")
    check(wait_until(lambda: os.path.exists(project), 30), "the project is saved")
    for what, leave, action in leave_ways(args, x, program, project):
        select_row(x, program, DEVICE_ROW)
        told = program.status.mark()
        asked = len(program.status.messages)
        # The panel holds up the large file a few blocks in: the load is under way when the project is left,
        # and until the questions are answered, whatever the machine's pace.
        network.hold(BIG_FILE, 3)
        menu(x, program, "d", "l")
        network.wait_held(BIG_FILE)
        check(wait_until(lambda: any("reading " + BIG_FILE in line for line in program.status.lines[told:]), 30, 0.1),
              "%s: the load reads the large file: %r" % (what, program.status.lines[told:]))
        before = program.windows()
        leave()
        slug = re.sub(r"[^a-z0-9]+", "-", what.lower()).strip("-")
        box = expect_box(args, x, program, before, "leave-%s-stop" % slug, "%s asks about the running load" % what)
        check(wait_until(lambda: len(program.status.messages) > asked, 5, 0.1), "the question is told")
        question = program.status.messages[asked]
        check(re.search(r"Stop (it|them) and %s\?" % action, question), "%s: the question %r" % (what, question))
        answer(x, program, box, "y")
        box = expect_box(args, x, program, before, "leave-%s-save" % slug, "%s then asks about the changes" % what)
        check(program.status.messages[-1].startswith("Save changes"), "%s: %r" % (what, program.status.messages[-1]))
        answer(x, program, box, "Escape")  # Cancel
        check(program.process.poll() is None and program.window in program.windows(), what + ": the program stays")
        network.release()
        program.status.wait_done(told, what + ": the load goes on to its end", 120)
        ended = [line for line in program.status.lines[told:] if Status.DONE.search(line)]
        check(re.search(r"All \d+ transfers done\.$", ended[0]) and not any(
            "Stopped" in line or "Dropped" in line for line in program.status.lines[told:]),
            "%s: the load was not stopped: %r" % (what, program.status.lines[told:]))
        print("%s: asked, cancelled, the load ended: %s" % (what, ended[0]))


def write_s2_records(path, data):
    """The bytes as S2 records (24-bit addresses) from address 0, 32 a line, with the S8 end record."""
    lines = []
    for address in range(0, len(data), 32):
        chunk = data[address:address + 32]
        body = bytes([len(chunk) + 4, address >> 16, (address >> 8) & 0xFF, address & 0xFF]) + chunk
        lines.append("S2" + body.hex().upper() + "%02X" % (~sum(body) & 0xFF))
    lines.append("S804000000FB")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def case_firmware_oversized(args, x):
    """Device > Update Firmware... with an image of 0x20000 data bytes meant for the panel: a box says
    why it is not sent and closes on Return, and the program answers the next click."""
    network, program = start_with_panel(args, x)
    expand_panel(x, program)
    firmware = bytearray((i * 29 + 5) & 0xFF for i in range(0x20000))
    firmware[0:5] = bytes([ord("B"), 2, 207, 0x04, 0x01])
    path = os.path.join(x.tmp, "panel-large.s28")
    write_s2_records(path, bytes(firmware))
    writes = network.state()["firmware"]
    dialog = menu(x, program, "d", "u", dialog="Update Device Firmware")
    x.key("alt+f")
    x.type_text(path)
    before = program.windows()
    x.key("Return")
    # A box opens (from the dialog or after it), and the program's loop runs: Return closes it. (A box
    # opened under the transfer lock was never drawn and took no key.)
    box = expect_box(args, x, program, before, "firmware-oversized-box", "a box tells why the image is not sent")
    answer(x, program, box)
    # More boxes, or the dialog still open for another file: each closes as a person closes it.
    for _ in range(3):
        more = boxes(x, program, before)
        if more:
            answer(x, program, more[0])
        elif dialog in program.windows():
            answer(x, program, dialog, "Escape")
        else:
            break
    check(program.windows() == [program.window], "only the main window is left: %r" %
          [x.name_of(w) for w in program.windows()])
    # The next click is answered: the panel's image row is selected.
    select_row(x, program, EEPROM_ROW)
    shot(args, x, "firmware-oversized-answered")
    network.pump(1.0)
    check(network.state()["firmware"] == writes, "the panel was sent no firmware: %r" % network.state())
    finish(x, program)


# The Presets bar's buttons, from the main window's top left.
PRESET_BUTTONS = {1: (17, 54), 3: (63, 54)}
PANEL_CONFIG_BUTTON = (311, 54)


def case_presets(args, x):
    """The Presets dialog from its toolbar button sets the area; a preset button and a menu item recall
    presets in that area, as the network hears."""
    network = Network(x, args)
    program = start(x, args, network)
    gx, gy, _, _ = x.geometry(program.window)
    before = program.windows()
    x.click(gx + PANEL_CONFIG_BUTTON[0], gy + PANEL_CONFIG_BUTTON[1])
    dialog = new_window(x, program, before, 10, name="Presets")
    check(dialog, "the Panel Config button opens the Presets dialog")
    shown(x, dialog)
    shot(args, x, "presets-dialog")
    x.activate(dialog)
    x.key("ctrl+a")
    x.type_text("7")
    answer(x, program, dialog)
    since = len(network.packets)
    x.click(gx + PRESET_BUTTONS[3][0], gy + PRESET_BUTTONS[3][1])
    check(network.heard("1C 07 64 02 00 00 FF", 10, since), "preset 3 in area 7 reaches the network: %r"
          % network.packets[since:])
    since = len(network.packets)
    menu(x, program, "r", "1")
    check(network.heard("1C 07 64 00 00 00 FF", 10, since), "preset 1 from the menu: %r" % network.packets[since:])
    finish(x, program)


def case_print_setup(args, x):
    """File > Print Setup... opens the print setup dialog; Landscape by its mnemonic, OK closes it."""
    network = Network(x, args)
    program = start(x, args, network)
    dialog = menu(x, program, "f", "u", dialog="Print Setup")
    shot(args, x, "print-setup")
    x.key("alt+a")
    answer(x, program, dialog)
    dialog = menu(x, program, "f", "u", dialog="Print Setup")
    shot(args, x, "print-setup-landscape")
    answer(x, program, dialog, "Escape")
    finish(x, program)


def fake_lp(x):
    """A print system client first on PATH: it logs its arguments and keeps the file it is given."""
    folder = os.path.join(x.tmp, "fake-lp")
    os.makedirs(folder, exist_ok=True)
    log, got = os.path.join(folder, "lp.log"), os.path.join(folder, "got.pdf")
    with open(os.path.join(folder, "lp"), "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s'\nfor last; do :; done\ncp \"$last\" '%s'\nexit 0\n"
                % (log, got))
    os.chmod(os.path.join(folder, "lp"), 0o755)
    return {"PATH": folder + ":" + os.environ.get("PATH", "/usr/bin:/bin")}, log, got


def white_in(x, window):
    """How many white pixels the window shows: the sheet of the preview."""
    gx, gy, w, h = x.geometry(window)
    return colours(grab(x, gx, gy, w, h)).get((255, 255, 255), 0)


def workspace_beside(x, window):
    """Whether the preview's dark grey background shows left of the whole sheet, halfway down."""
    gx, gy, _, h = x.geometry(window)
    strip = x.pixels(gx + 20, gy + h // 2, 100, 1)
    return len(strip) == 400 and all(strip[i:i + 3] == b"\x80\x80\x80" for i in range(0, 400, 4))


PREVIEW_LINE = 20  # pixels a line of the zoomed sheet


def case_print_preview(args, x):
    """File > Print Preview by its keys: the preview over the frame; Zoom In and Out by their
    mnemonics change the picture, zoomed in the arrows, End and Home scroll the sheet, PageDown on
    the only page keeps it, Escape closes it and the program runs on as it was."""
    network = Network(x, args)
    env, log, _ = fake_lp(x)
    program = start(x, args, network, env=env)
    title = program.title()
    preview = menu(x, program, "f", "v", dialog="Print Preview")
    # A new window shows what was on the screen under it until it draws itself: the whole sheet is
    # counted once the preview's dark grey stands beside it.
    check(wait_until(lambda: workspace_beside(x, preview), 60, step=0.2),
          "the preview draws the sheet on its background")
    shot(args, x, "print-preview")
    x.activate(preview)
    x.wait_still(preview)
    whole = white_in(x, preview)
    check(whole > 10000, "the preview shows the sheet: %d white pixels" % whole)
    x.key("alt+i")
    # A busy machine draws the larger sheet a while later.
    wait_until(lambda: white_in(x, preview) > whole * 5 // 4, 60, step=0.2)
    zoomed = white_in(x, preview)
    print("white pixels: %d whole, %d zoomed" % (whole, zoomed))
    check(zoomed > whole * 5 // 4, "Zoom In enlarges the sheet: %d white pixels, %d before" % (zoomed, whole))
    shot(args, x, "print-preview-zoomed")
    # Zoomed in, the keys scroll the sheet: Down a line; End to its foot, where Down moves nothing (Up
    # then moves a line from the foot); Home back to its top.
    gx, gy, w, h = x.geometry(preview)
    sheet = (gx + 40, gy + 80, w - 80, h - 120)  # clear of the buttons and the scroll bars
    top = x.wait_still(sheet)
    x.key("Down")
    check(wait_until(lambda: x.pixels(*sheet) != top, 10), "Down scrolls the zoomed sheet")
    check(moved(top, x.wait_still(sheet), sheet[2]) == (0, PREVIEW_LINE), "Down scrolls the sheet a line")
    # The sheet is mostly white: its vertical scroll bar's thumb tells where it is.
    bar = (gx + w - 9, gy + 50, 1, h - 70)  # down the bar's middle, below the buttons
    x.key("Home")
    check(wait_until(lambda: x.pixels(*sheet) == top, 10), "Home scrolls back to the sheet's top")
    head = thumb_in(x, bar)
    x.key("End")
    check(wait_until(lambda: thumb_in(x, bar)[1] > head[1] + 100, 10), "End scrolls to the sheet's foot")
    foot = thumb_in(x, bar)
    x.key("Down")
    x.key("Up")
    check(wait_until(lambda: thumb_in(x, bar) != foot, 10), "Up at the foot scrolls back")
    check(thumb_in(x, bar)[0] < foot[0], "Down at the sheet's foot moves nothing, Up then a line back")
    shot(args, x, "print-preview-zoomed-foot")
    x.key("Home")
    check(wait_until(lambda: thumb_in(x, bar) == head, 10), "Home scrolls back to the sheet's top")
    x.key("alt+o")
    check(wait_until(lambda: white_in(x, preview) == whole, 60, step=0.2), "Zoom Out shows the whole sheet again")
    x.key("Next")
    # Nothing marks a picture that does not change: a while for a wrong one to show.
    time.sleep(0.4)
    check(white_in(x, preview) == whole, "PageDown on the only page keeps it")
    check(preview in program.windows(), "the preview stays open")
    x.key("Escape")
    check(wait_until(lambda: preview not in program.windows(), 10), "Escape closes the preview")
    check(program.process.poll() is None, "the program runs on")
    check(program.title() == title, "the main window keeps its title: %r" % program.title())
    check(not os.path.exists(log), "the preview printed nothing")
    finish(x, program)


def case_print(args, x):
    """File > Print... and Enter sends the main view as a PDF to the print system (a fake lp);
    Ctrl+P and Escape print nothing; the Main toolbar's Print button prints."""
    network = Network(x, args)
    env, log, got = fake_lp(x)
    program = start(x, args, network, env=env)
    dialog = menu(x, program, "f", "p", dialog="Print")
    shot(args, x, "print-dialog")
    answer(x, program, dialog)
    check(wait_until(lambda: os.path.exists(got), 15), "lp gets the pages")
    with open(got, "rb") as f:
        pdf = f.read()
    check(pdf.startswith(b"%PDF-"), "lp gets a PDF file")
    check(len(re.findall(rb"/Type\s*/Page[^s]", pdf)) == 1, "of one page")
    with open(log) as f:
        lp_args = f.read().split("\n")
    check(lp_args[:2] == ["-n", "1"] and "--" in lp_args, "lp prints one copy on the default printer: %r" % lp_args)
    os.remove(log)
    x.activate(program.window)
    x.key("ctrl+p")
    dialog = new_window(x, program, [program.window], 10, name="Print")
    check(dialog, "Ctrl+P opens the print dialog")
    answer(x, program, dialog, "Escape")
    # Nothing marks a print that does not come: a while for a wrong one to reach lp.
    time.sleep(0.5)
    check(not os.path.exists(log), "Escape prints nothing")
    # The Main toolbar's Print button (the ninth slot, from the frame's top left corner).
    gx, gy, _, _ = x.geometry(program.window)
    x.click(gx + 167, gy + 30)
    dialog = new_window(x, program, [program.window], 10, name="Print")
    check(dialog, "the toolbar's Print button opens the print dialog")
    answer(x, program, dialog)
    check(wait_until(lambda: os.path.exists(log), 15), "the toolbar's Print prints")
    finish(x, program)


DIMMER_SHEET = "Controller Settings 12 Channel Dimmer Box 3"


def close_box(x, window):
    """A click on the window manager's close button of a window, at the right end of its title bar."""
    gx, gy, gw, _ = x.geometry(window)
    extents = x.frame_extents(window) or (0, 0, 20, 0)
    x.click(gx + gw + extents[1] - 12, gy - extents[2] // 2)


def open_dimmer_sheet(x, program):
    """The dimmer's right-click menu, its Device Config item (second from the end): the settings sheet, on
    its Device Config page."""
    select_row(x, program, DEVICE_ROW)
    gx, gy, _, _ = x.geometry(program.window)
    before = program.windows()
    x.click(gx + TREE_X, gy + DEVICE_ROW, button=3)
    x.wait_still(popup(x, program, before, "a right click opens the device's menu"))
    x.key("Up", "Up", "Return")
    sheet = new_window(x, program, before, 10, name=DIMMER_SHEET)
    check(sheet, "Device Config opens the dimmer's sheet: %r" % [x.name_of(w) for w in program.windows()])
    shown(x, sheet)
    return sheet


def open_device_config(x, program, network):
    """The dimmer's settings sheet, on its Engineering page once that has read every item (the last request:
    the boot loader build, item 7)."""
    sheet = open_dimmer_sheet(x, program)
    since = len(network.packets)
    x.key("ctrl+Tab")
    check(network.heard_match(r"^AC .. 80 .. .. .. 48 00 03 07", 15, since),
          "the Engineering page reads the dimmer: %r" % network.packets[since:])
    x.wait_still(sheet)
    return sheet


def type_comms_delay(x, value):
    x.key("alt+m", "End", "BackSpace", "BackSpace", "BackSpace")
    x.type_text(str(value))


def sheet_question(args, x, program, before, name):
    """The question of a sheet closed with values typed but not written."""
    box = expect_box(args, x, program, before, name, "the sheet asks before it closes")
    check(any(m == "Write the changes to 12 Channel Dimmer Box 3?" for m in program.status.messages[-2:]),
          "the question names the dimmer: %r" % program.status.messages[-2:])
    return box


def case_device_sheet_question(args, x):
    """The dimmer's settings sheet closed with a Comms Delay typed but not written: OK, Escape and the close
    box each ask whether to write it; Cancel goes back to the sheet with the value still typed, No drops it
    (the dimmer keeps its own), Yes writes it (the dimmer holds it, and the sheet opened again reads it).
    Closed with nothing typed, the sheet asks nothing."""
    network = Network(x, args)
    program = start(x, args, network, {"Options": {"D2Features": 1, "RetryDelay": 100},
                                       "Loader": {"DeviceCode": 72, "Box": 3, "ReadEECfg": 0, "LoadFileData": 0}})
    network.keep_reading()
    check(network.state(DIMMER)["comms-delay"] == 0, "the dimmer starts with comms delay 0: %r" % network.state(DIMMER))
    empty = frame_pixels(x, program, TREE_AREA)
    dialog = menu(x, program, "d", "r", dialog="Search-List devices")
    answer(x, program, dialog)
    check(wait_until(lambda: frame_pixels(x, program, TREE_AREA) != empty, 15), "the dimmer shows in the device tree")

    # Read and left alone: nothing to ask.
    sheet = open_device_config(x, program, network)
    before = program.windows()
    answer(x, program, sheet, "Escape")
    check(not boxes(x, program, before), "a sheet with nothing typed closes without a question")

    # Typed, then OK: asked; Cancel (Escape in the question) goes back to the sheet.
    sheet = open_device_config(x, program, network)
    type_comms_delay(x, 3)
    x.wait_still(sheet)
    shot(args, x, "device-sheet-typed")
    before = program.windows()
    x.key("Return")
    box = sheet_question(args, x, program, before, "device-sheet-question-ok")
    answer(x, program, box, "Escape")
    check(sheet in program.windows(), "Cancel goes back to the sheet")
    # Escape in the sheet asks the same; No closes it and writes nothing.
    since = len(network.packets)
    before = program.windows()
    x.activate(sheet)
    x.key("Escape")
    box = sheet_question(args, x, program, before, "device-sheet-question-escape")
    answer(x, program, box, "n")
    check(wait_until(lambda: sheet not in program.windows(), 10), "No closes the sheet")
    check(not any(re.match(r"^AC .. 85 ", p) for p in network.packets[since:]),
          "No writes nothing: %r" % network.packets[since:])
    check(network.state(DIMMER)["comms-delay"] == 0, "the dimmer keeps its comms delay: %r" % network.state(DIMMER))

    # The close box asks the same; Yes writes, reads back and says so.
    sheet = open_device_config(x, program, network)
    type_comms_delay(x, 3)
    x.wait_still(sheet)
    before = program.windows()
    close_box(x, sheet)
    box = sheet_question(args, x, program, before, "device-sheet-question-close-box")
    told = len(program.status.messages)
    answer(x, program, box, "y")
    network.wait_state(lambda st: st["comms-delay"] == 3, "Yes writes the comms delay to the dimmer", 20,
                       device=DIMMER)
    check(wait_until(lambda: "Wrote the changes to 12 Channel Dimmer Box 3." in program.status.messages[told:], 20),
          "the outcome is said: %r" % program.status.messages[told:])
    done = expect_box(args, x, program, before, "device-sheet-written", "the outcome is on the screen")
    answer(x, program, done)
    check(wait_until(lambda: sheet not in program.windows(), 10), "the sheet closes once the write is read back")

    # Opened again, the page reads 3 from the dimmer and has nothing to ask.
    sheet = open_device_config(x, program, network)
    shot(args, x, "device-sheet-reopened")
    before = program.windows()
    answer(x, program, sheet, "Escape")
    check(not boxes(x, program, before), "the value read back is no change")
    check(network.state(DIMMER)["comms-delay"] == 3, "the dimmer keeps 3: %r" % network.state(DIMMER))
    finish(x, program)


def config_read(network, since, what):
    """The Device Config page asks the dimmer for its logical areas and logical channels (channel entity 1,
    parameters 0 and 1, channels 1 to 12)."""
    for parameter in (0, 1):
        check(network.heard_match(r"^AC .. 84 .. .. .. 48 00 03 01 %02X 00 01 00 0C" % parameter, 20, since),
              "%s: the page asks for parameter %d: %r" % (what, parameter, network.packets[since:]))


# Where Device Config's "Write All Channels" writes its caption, and channel 1's Logical Area edit, from the
# sheet's top left.
CONFIG_WRITE_ALL_TEXT = (430, 155, 140, 12)
CONFIG_AREA_1 = (78, 87)


def button_enabled(x, sheet, rect):
    """Whether a push button's caption is drawn black (enabled) rather than grey."""
    gx, gy, _, _ = x.geometry(sheet)
    picture = x.pixels(gx + rect[0], gy + rect[1], rect[2], rect[3])
    return any(max(picture[i:i + 3]) < 60 for i in range(0, len(picture), 4))


def case_write_stopped(args, x):
    """Device Config of the dimmer with a long step (Retry Delay 2000 ms) and its Logical Area and Logical
    Channel columns chosen: a Logical Area and a Logical Channel typed for channel 1, Write All Channels, and
    Escape once the dimmer has heard the first column's write (the areas), two steps before the next: the
    write stops there. One box says that the Logical Area was sent and the Logical Channel was not, and no
    question comes; the dimmer holds the new area and its own logical channel, hears no other write before
    the sheet opened again reads it, and the sheet shows what it holds."""
    network = Network(x, args)
    program = start(x, args, network, {"Options": {"D2Features": 1, "RetryDelay": 2000},
                                       "Loader": {"DeviceCode": 72, "Box": 3, "ReadEECfg": 0, "LoadFileData": 0},
                                       "DimmerSettings": {"LastCfgSettings": 3}})
    network.keep_reading()
    empty = frame_pixels(x, program, TREE_AREA)
    dialog = menu(x, program, "d", "r", dialog="Search-List devices")
    answer(x, program, dialog)
    check(wait_until(lambda: frame_pixels(x, program, TREE_AREA) != empty, 15), "the dimmer shows in the device tree")
    since = len(network.packets)
    sheet = open_dimmer_sheet(x, program)
    config_read(network, since, "opened")
    check(wait_until(lambda: button_enabled(x, sheet, CONFIG_WRITE_ALL_TEXT), 15),
          "Write All Channels is offered once the page has read the dimmer")
    gx, gy, _, _ = x.geometry(sheet)
    x.click(gx + CONFIG_AREA_1[0], gy + CONFIG_AREA_1[1])
    x.key("ctrl+a")
    x.type_text("7")
    x.key("Tab", "ctrl+a")
    x.type_text("9")
    x.wait_still(sheet)
    shot(args, x, "write-stopped-typed")
    since = len(network.packets)
    x.key("alt+c")
    areas = r"^AC .. 85 .. .. .. 48 00 03 01 00 00 01 00 0C"
    check(network.heard_match(areas, 15, since), "Write All Channels writes the areas: %r" % network.packets[since:])
    before = program.windows()
    told = len(program.status.messages)
    x.key("Escape")
    box = expect_box(args, x, program, before, "write-stopped-said", "Escape during the write says what was sent")
    check(program.status.messages[told:] == ["The write to 12 Channel Dimmer Box 3 was stopped. |  | \"Device Config\": "
                                             "Logical Area was sent; Logical Channel was not sent."],
          "one box says what was sent and what not, and nothing is asked: %r" % program.status.messages[told:])
    answer(x, program, box)
    check(wait_until(lambda: sheet not in program.windows(), 10), "the sheet closes")
    # Opened again, the page reads the dimmer: whatever the first sheet sent came before that.
    since = len(network.packets)
    sheet = open_dimmer_sheet(x, program)
    config_read(network, since, "opened again")
    check(not any(re.match(r"^AC .. 85 .. .. .. 48 00 03 01 01", p) for p in network.packets),
          "the logical channels were never written: %r" % [p for p in network.packets if " 85 " in p[:10]])
    network.wait_state(lambda st: st["areas"][0] == 7 and st["writes"] == 1,
                       "the dimmer holds the area sent and took no other write", 10, device=DIMMER)
    check(wait_until(lambda: button_enabled(x, sheet, CONFIG_WRITE_ALL_TEXT), 15), "the page has read the dimmer")
    x.wait_still(sheet)
    shot(args, x, "write-stopped-reopened")
    before = program.windows()
    answer(x, program, sheet, "Escape")
    check(not boxes(x, program, before), "what the page read is no change: nothing to ask or say")
    finish(x, program)


def contrast_raw(percent):
    """The panel's contrast byte for a percent: (100 - percent) * 47 / 100 + 90, truncated."""
    return (100 - percent) * 47 // 100 + 90


def contrast_shown(raw):
    """The percent the sheet shows for a contrast byte: the highest percent that stores it."""
    return max(p for p in range(101) if contrast_raw(p) == raw)


def panel_image_byte(path, offset, code=207):
    """A byte of the simulated panel's (or another device's) EEPROM image as a saved project holds it (found
    by the pattern the image starts with, bytes 7 to 40), or None."""
    with open(path, "rb") as f:
        data = f.read()
    pattern = bytes(((i * 7 + code) & 0xFF) for i in range(7, 41))
    at = data.find(pattern)
    if at < 7 or at - 7 + offset >= len(data):
        return None
    return data[at - 7 + offset]


def open_lcd_contrast(x, program):
    """Device > LCD Settings, its LCD Display page (the tab strip by Shift+Tab, Right twice), the
    keyboard on the Contrast slider (Alt+C)."""
    sheet = menu(x, program, "d", "i", dialog="LCD Settings")
    x.key("shift+Tab", "Right", "Right")
    x.wait_still(sheet)
    x.key("alt+c")
    return sheet


def case_contrast_round_trip(args, x):
    """The panel's LCD contrast set by the keys of its slider reads back as it was shown: each Down stops
    at a percent the panel keeps, OK stores the byte for it (the saved project holds it), and the sheet
    opened again shows the very same picture."""
    network, program = start_with_panel(args, x)
    expand_panel(x, program)
    select_row(x, program, EEPROM_ROW)
    sheet = open_lcd_contrast(x, program)
    # Home is 100 %; each Down goes to the next value the panel keeps: sixteen of them from the top.
    x.key("Home", *(["Down"] * 16))
    set_picture = x.wait_still(sheet)
    shot(args, x, "contrast-set")
    check(set_picture, "the sheet is drawn")
    answer(x, program, sheet, "Return")
    project = os.path.join(x.tmp, "contrast.qnp")
    save_as(x, program, project)
    raw = panel_image_byte(project, 96)
    check(raw == 106, "the contrast 16 stops down is stored as byte 106 (%s %%): %r" % (contrast_shown(106), raw))
    # Opened again: the same picture, the slider and its value as they were left.
    sheet = open_lcd_contrast(x, program)
    again = x.wait_still(sheet)
    shot(args, x, "contrast-reopened")
    check(again == set_picture, "the contrast reads back as it was shown")
    answer(x, program, sheet, "Escape")
    finish(x, program)


def case_preset_full(args, x):
    """"100%" typed into a preset cell that shows 100 % for the dimmer's level 255 is written as 254, the
    level 100 % gives; the cells left alone go back byte for byte."""
    network, program = start_with_dimmer(args, x)
    sheet = open_levels_sheet(args, x, network, program)
    since = len(network.packets)
    x.key("ctrl+Tab")
    check(network.heard_match(r"^AC .. .. .. .. .. 48 00 03 03 03 00 01 00 0C", 10, since),
          "the page asks for the preset's levels: %r" % network.packets[since:])
    x.wait_still(sheet)
    # Round the pages back to this one: channel 1's cell has the keyboard, Tab twice takes it to channel 3's
    # (255, shown as 100%).
    x.key("ctrl+Tab", "ctrl+Tab", "ctrl+Tab")
    x.wait_still(sheet)
    x.key("Tab", "Tab", "ctrl+a")
    x.type_text("100%")
    x.wait_still(sheet)
    shot(args, x, "preset-full-typed")
    write_all_presets(x, network, "100% typed")
    check(network.state(DIMMER)["presets"] == PRESETS[:2] + [254] + PRESETS[3:],
          "100%% is written as 254, the others as they were: %r" % network.state(DIMMER))
    answer(x, program, sheet, "Escape")
    finish(x, program)


def case_late_reply(args, x):
    """Channel Levels: a slider moved after its channel was asked for keeps its place when the answer comes.
    With a long step (Retry Delay 2000 ms), "5%" typed into channel 1 of Preset Levels before the page's
    read is answered: the answer fills the other cells, not this one; Cancel asks whether to write it, and
    Yes writes 5 % (level 12) and nothing else."""
    network = Network(x, args)
    program = start(x, args, network, {"Options": {"D2Features": 1, "RetryDelay": 2000},
                                       "Loader": {"DeviceCode": 72, "Box": 3, "ReadEECfg": 0, "LoadFileData": 0}})
    network.keep_reading()
    sheet = open_levels_sheet(args, x, network, program)
    check(network.heard_match(r"^AC .. 82 .. .. .. 48 00 03 01 01", 15), "the channel levels are read")
    x.wait_still(sheet)
    # A slider sends its level as it moves. Channel 12 (at 0) set full from the keyboard: from the page's tab,
    # Tab goes through the sliders to Request Selected Channel, and the slider before it is the twelfth;
    # moving it selects its channel.
    x.key(*["Tab"] * 12, "shift+Tab", "Home")
    network.wait_state(lambda st: st["levels"][11] == 254, "the dimmer takes channel 12 full", 20, device=DIMMER)
    # The devices stop for a while; channel 12 is asked for (Request Selected Channel, the next in the tab
    # order), then its slider is moved to 0 %. When they go on,
    # the answer to the question asked before the move (full) comes after the move: the slider stays at 0 %,
    # which the dimmer then holds.
    os.kill(network.process.pid, signal.SIGSTOP)
    try:
        x.key("Tab", "space", "shift+Tab", "End")
        moved = x.wait_still(sheet)
        shot(args, x, "late-reply-slider-moved")
    finally:
        os.kill(network.process.pid, signal.SIGCONT)
    network.wait_state(lambda st: st["levels"][11] == 0, "the dimmer takes channel 12 at 0", 20, device=DIMMER)
    check(x.wait_still(sheet) == moved, "the late answer leaves the slider and its percent where they were put")
    shot(args, x, "late-reply-slider-kept")
    since = len(network.packets)
    x.key("ctrl+Tab", "ctrl+a")
    x.type_text("5%")
    asked = r"^AC .. .. .. .. .. 48 00 03 03 03 00 01 00 0C"
    check(not any(re.search(asked, p) for p in network.packets[since:]),
          "the page had not asked yet when the level was typed: %r" % network.packets[since:])
    typed = x.wait_still(sheet)
    shot(args, x, "late-reply-typed")
    check(network.heard_match(asked, 15, since), "the page asks for the preset's levels")
    # The answer fills the other cells: the picture changes, then holds.
    check(wait_until(lambda: x.pixels(*x.geometry(sheet)) != typed, 15), "the answer shows")
    x.wait_still(sheet)
    shot(args, x, "late-reply-answered")
    before = program.windows()
    x.key("Escape")
    box = sheet_question(args, x, program, before, "late-reply-question")
    told = len(program.status.messages)
    answer(x, program, box, "y")
    network.wait_state(lambda st: st["presets"][0] == 12, "Yes writes 5 % to channel 1", 20, device=DIMMER)
    check(network.state(DIMMER)["presets"][1:] == PRESETS[1:], "the others are as they were: %r"
          % network.state(DIMMER))
    check(wait_until(lambda: "Wrote the changes to 12 Channel Dimmer Box 3." in program.status.messages[told:], 30),
          "the outcome is said: %r" % program.status.messages[told:])
    done = expect_box(args, x, program, before, "late-reply-written", "the outcome is on the screen")
    answer(x, program, done)
    check(wait_until(lambda: sheet not in program.windows(), 10), "the sheet closes")
    finish(x, program)


PANEL_SHEET = "Controller Settings Touch Panel Box %d"


def open_panel_engineering(x, program, network, box):
    """Device > Network-Electrical for the panel: its sheet, on the Engineering page once that has read every
    item (the last request: the boot loader build, item 7)."""
    select_row(x, program, DEVICE_ROW)
    since = len(network.packets)
    sheet = menu(x, program, "d", "o", dialog=PANEL_SHEET % box)
    check(network.heard_match(r"^AC .. 80 .. .. .. CF %02X %02X 07" % (box >> 8, box & 0xFF), 15, since),
          "the Engineering page reads the panel: %r" % network.packets[since:])
    x.wait_still(sheet)
    return sheet


def type_box_number(x, box):
    x.key("alt+b", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
    x.type_text(str(box))


def saved_panel_boxes(x, program, path):
    """The boxes at which the project holds the panel once saved: every device identity in it (the code and
    the box, each a 32-bit little-endian number) of code 207. The first save by Ctrl+S and its Save As
    dialog, later ones by Ctrl+S alone, once the file has changed."""
    def read():
        with open(path, "rb") as f:
            return f.read()
    x.activate(program.window)
    check(x.wait_active(program.window, 10), "the main window has the keyboard")
    if not os.path.exists(path):
        save_as(x, program, path)
    else:
        before = read()
        x.key("ctrl+s")
        check(wait_until(lambda: read() != before, 10), "Ctrl+S saves the changed project")
    data = read()
    return {box for box in (2, 8) if struct.pack("<ii", 207, box) in data}


def case_box_number(args, x):
    """The panel's Engineering page given box 8, OK, Yes. Switched off, the panel never confirms it: the
    message says so, Cancel asks again (No closes), the panel and the project keep box 2. Switched on, the
    panel answers at box 8: the outcome is said, and the panel, the saved project and the sheet's title
    follow it there."""
    network, program = start_with_panel(args, x)
    network.keep_reading()
    project = os.path.join(x.tmp, "moved.qnp")
    sheet = open_panel_engineering(x, program, network, 2)
    network.power(False)
    type_box_number(x, 8)
    x.wait_still(sheet)
    shot(args, x, "box-number-typed")
    before = program.windows()
    x.key("Return")
    box = expect_box(args, x, program, before, "box-number-question", "the sheet asks before it closes")
    check(program.status.messages[-1:] == ["Write the changes to Touch Panel Box 2?"],
          "the question names the panel: %r" % program.status.messages[-2:])
    told = len(program.status.messages)
    answer(x, program, box, "y")
    box = expect_box(args, x, program, before, "box-number-silent", "the write's outcome is said", 30)
    check(any(m.startswith("Touch Panel Box 2 did not answer") for m in program.status.messages[told:]),
          "the message says the panel did not answer: %r" % program.status.messages[told:])
    answer(x, program, box)
    check(sheet in program.windows(), "the sheet stays, with the box typed")
    before = program.windows()
    x.activate(sheet)
    x.key("Escape")
    box = expect_box(args, x, program, before, "box-number-asked-again", "Cancel asks again")
    check(program.status.messages[-1:] == ["Write the changes to Touch Panel Box 2?"],
          "the box typed is still not written: %r" % program.status.messages[-2:])
    answer(x, program, box, "n")
    check(wait_until(lambda: sheet not in program.windows(), 10), "No closes the sheet")
    check(network.state()["box"] == 2, "the panel keeps box 2: %r" % network.state())
    boxes_saved = saved_panel_boxes(x, program, project)
    check(boxes_saved == {2}, "the saved project keeps the panel at box 2: %r" % boxes_saved)
    # Switched on: the same write is confirmed.
    network.power(True)
    sheet = open_panel_engineering(x, program, network, 2)
    type_box_number(x, 8)
    before = program.windows()
    x.key("Return")
    box = expect_box(args, x, program, before, "box-number-question-on", "the sheet asks before it closes")
    told = len(program.status.messages)
    answer(x, program, box, "y")
    network.wait_state(lambda st: st["box"] == 8, "the panel takes box 8", 30)
    check(wait_until(lambda: "Wrote the changes to Touch Panel Box 8." in program.status.messages[told:], 30),
          "the outcome names the panel at its new box: %r" % program.status.messages[told:])
    done = expect_box(args, x, program, before, "box-number-written", "the outcome is on the screen")
    answer(x, program, done)
    check(wait_until(lambda: sheet not in program.windows(), 10), "the sheet closes")
    boxes_saved = saved_panel_boxes(x, program, project)
    check(boxes_saved == {8}, "the saved project follows the panel to box 8: %r" % boxes_saved)
    shot(args, x, "box-number-moved")
    sheet = open_panel_engineering(x, program, network, 8)
    answer(x, program, sheet, "Escape")
    finish(x, program)


def case_number_refused(args, x):
    """A Comms Delay of 300 on the dimmer's Engineering page (it takes 0 to 255): Write Data sends nothing and
    says which field holds what, with its range, and leaves the keyboard on the field, so that the next digit
    typed replaces the refused text and is written. Closed with 300 typed and Yes to the question, the sheet
    says the one true reason, and no other box: nothing was written, nothing unanswered."""
    network = Network(x, args)
    program = start(x, args, network, {"Options": {"D2Features": 1, "RetryDelay": 100},
                                       "Loader": {"DeviceCode": 72, "Box": 3, "ReadEECfg": 0, "LoadFileData": 0}})
    network.keep_reading()
    empty = frame_pixels(x, program, TREE_AREA)
    dialog = menu(x, program, "d", "r", dialog="Search-List devices")
    answer(x, program, dialog)
    check(wait_until(lambda: frame_pixels(x, program, TREE_AREA) != empty, 15), "the dimmer shows in the device tree")
    refusal = ('Engineering: the Comms Delay "300" is not a number it can take (0 to 255). Nothing was written.')

    sheet = open_device_config(x, program, network)
    writes = network.state(DIMMER)["writes"]
    type_comms_delay(x, 300)
    x.wait_still(sheet)
    since = len(network.packets)
    told = len(program.status.messages)
    before = program.windows()
    x.key("alt+w")
    box = expect_box(args, x, program, before, "number-refused-write", "Write Data says why it sends nothing")
    check(program.status.messages[told:] == [refusal], "the box names the field, its text and its range: %r"
          % program.status.messages[told:])
    answer(x, program, box)
    check(not any(re.match(r"^AC .. 85 ", p) for p in network.packets[since:]),
          "nothing is written: %r" % network.packets[since:])
    # The keyboard is on the refused text, selected: a digit typed replaces it, and is written.
    x.key("5")
    x.key("alt+w")
    network.wait_state(lambda st: st["comms-delay"] == 5, "the mended value is written", 20, device=DIMMER)
    check(network.state(DIMMER)["writes"] > writes, "the dimmer took the write: %r" % network.state(DIMMER))
    x.wait_still(sheet)

    # OK with 300 typed, Yes to the question: one box, the true one, and the sheet stays with the text.
    type_comms_delay(x, 300)
    x.wait_still(sheet)
    before = program.windows()
    x.key("Return")
    question = sheet_question(args, x, program, before, "number-refused-question")
    told = len(program.status.messages)
    since = len(network.packets)
    answer(x, program, question, "y")
    box = expect_box(args, x, program, before, "number-refused-close", "Yes says why nothing is written")
    check(len(boxes(x, program, before)) == 1, "one box: %r" % [x.name_of(w) for w in boxes(x, program, before)])
    check(program.status.messages[told:] == [refusal], "the one box tells the true reason: %r"
          % program.status.messages[told:])
    answer(x, program, box)
    check(sheet in program.windows() and not boxes(x, program, before), "the sheet stays, and no other box comes")
    check(not any(re.match(r"^AC .. 85 ", p) for p in network.packets[since:]),
          "nothing is written: %r" % network.packets[since:])
    x.key("6")
    x.key("Return")
    question = sheet_question(args, x, program, before, "number-refused-question-mended")
    answer(x, program, question, "y")
    network.wait_state(lambda st: st["comms-delay"] == 6, "the mended value is written on closing", 20,
                       device=DIMMER)
    done = expect_box(args, x, program, before, "number-refused-written", "the outcome is on the screen")
    answer(x, program, done)
    check(wait_until(lambda: sheet not in program.windows(), 10), "the sheet closes once the write is read back")
    check(not any("did not answer" in m for m in program.status.messages),
          "no failure that did not happen is told: %r" % program.status.messages)
    finish(x, program)


def translation_area_offset(path):
    """The Area Offset of the translation settings in a saved project: the word after the 18-byte file's
    "D1D2xl" mark and its version, at bytes 12-13 (None without such a file)."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.rfind(b"D1D2xl")
    if at < 0 or at + 18 > len(data):
        return None
    return int.from_bytes(data[at + 12:at + 14], "big")


def panel_menu_item(x, program, ups, name):
    """The panel's right-click menu, the item so many places from its end: the sheet it opens."""
    select_row(x, program, DEVICE_ROW)
    gx, gy, _, _ = x.geometry(program.window)
    before = program.windows()
    x.click(gx + TREE_X, gy + DEVICE_ROW, button=3)
    x.wait_still(popup(x, program, before, "a right click opens the device's menu"))
    x.key(*(["Up"] * ups), "Return")
    sheet = new_window(x, program, before, 10, name=name)
    check(sheet, "the menu opens %r: %r" % (name, [x.name_of(w) for w in program.windows()]))
    shown(x, sheet)
    return sheet


def case_translation_apply(args, x):
    """Set Translation: Area Offset 9, Apply, then 12 typed and Cancel: the project holds 9 (its saved bytes),
    and the sheet opened again shows 9. Then Comms Settings, whose baud rates fit their places."""
    network, program = start_with_panel(args, x)
    title = "Packet translation settings Touch Panel Box 2"
    sheet = panel_menu_item(x, program, 2, title)
    x.key("alt+o", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
    x.type_text("9")
    x.wait_still(sheet)
    shot(args, x, "translation-typed")
    # Apply is the sheet's last button, at its bottom right.
    gx, gy, gw, gh = x.geometry(sheet)
    x.click(gx + gw - 7 - 37, gy + gh - 7 - 11)
    x.key("alt+o", "End", "BackSpace")
    x.type_text("12")
    answer(x, program, sheet, "Escape")
    project = os.path.join(x.tmp, "translation.qnp")
    x.activate(program.window)
    save_as(x, program, project)
    check(wait_until(lambda: os.path.exists(project) and translation_area_offset(project) == 9, 10),
          "the project holds Area Offset 9, filed by Apply: %r" % (
              translation_area_offset(project) if os.path.exists(project) else None))
    sheet = panel_menu_item(x, program, 2, title)
    x.wait_still(sheet)
    shot(args, x, "translation-reopened")
    answer(x, program, sheet, "Escape")
    sheet = panel_menu_item(x, program, 1, "Message Transmission and Translation Filters")
    x.wait_still(sheet)
    shot(args, x, "comms-settings")
    answer(x, program, sheet, "Escape")
    finish(x, program)


def level_percent(level):
    """The percent the channel level page shows for a level byte."""
    return min(100, -(-2 * level // 5))


def thumb_offsets(x, window):
    """The level sliders' thumbs, left to right, as their top's distance from the window's top."""
    _, gy, _, _ = x.geometry(window)
    return [t[1] - gy for t in slider_thumbs(x, window)]


def case_preset_recall(args, x):
    """Presets > Message 1 (a Varnet1 preset message to area 1, where the dimmer's channels are) sets the
    dimmer's channels to their levels in preset 1, and its Channel Levels sheet reads them back; with
    "Varnet 2 Preset Messages" ticked in the Presets dialog, Message 3 (a Varnet2 logical preset) sets them
    to preset 3 (full), read back the same way."""
    network, program = start_with_dimmer(args, x)
    since = len(network.packets)
    menu(x, program, "r", "1")
    check(network.heard("1C 01 64 00 00 00 FF", 10, since), "preset 1 goes out: %r" % network.packets[since:])
    network.wait_state(lambda st: st["levels"] == PRESETS, "the dimmer's channels take preset 1's levels", 20,
                       device=DIMMER)
    sheet = open_levels_sheet(args, x, network, program)
    expected = [level_percent(level) for level in PRESETS]

    def percents():
        # Channel 3 is full in preset 1 and channel 9 at nothing: the scale of the others.
        offsets = thumb_offsets(x, sheet)
        if len(offsets) != 12 or offsets[8] - offsets[2] < 50:
            return None
        return [round(100.0 * (offsets[8] - o) / (offsets[8] - offsets[2])) for o in offsets]
    check(wait_until(lambda: near(percents(), expected), 20),
          "the sliders show preset 1's levels %r: %r" % (expected, percents()))
    x.wait_still(sheet)
    shot(args, x, "preset-recall-levels-1")
    full, nothing = thumb_offsets(x, sheet)[2], thumb_offsets(x, sheet)[8]
    answer(x, program, sheet, "Escape")
    # The Presets dialog from the menu: the Varnet2 box ticked by its key.
    dialog = menu(x, program, "r", "p", dialog="Presets")
    x.key("alt+v")
    x.wait_still(dialog)
    shot(args, x, "preset-recall-varnet2")
    answer(x, program, dialog)
    since = len(network.packets)
    menu(x, program, "r", "3")
    check(network.heard_match(r"^AC 03 01 .. 00 01 00 01 FF 00 03 00 00 C8", 10, since),
          "preset 3 goes out as a Varnet2 logical preset: %r" % network.packets[since:])
    network.wait_state(lambda st: st["levels"] == [255] * 12, "the dimmer's channels take preset 3 (full)", 20,
                       device=DIMMER)
    sheet = levels_sheet_from_tree(args, x, program)
    check(wait_until(lambda: thumb_offsets(x, sheet) == [full] * 12, 20),
          "every slider shows full (%d, nothing at %d): %r" % (full, nothing, thumb_offsets(x, sheet)))
    x.wait_still(sheet)
    shot(args, x, "preset-recall-levels-3")
    answer(x, program, sheet, "Escape")
    finish(x, program)


def firmware_image(code, version, build, size=300):
    """A firmware file's bytes as the device's own header has them: the device code at 2, the version
    at 3-4 and the build at 22-23 (after the program's 32-byte download header: 34, 35-36 and 54-55)."""
    firmware = bytearray((i * 29 + 5) & 0xFF for i in range(size))
    firmware[0:5] = bytes([ord("B"), 2, code, version >> 8, version & 0xFF])
    firmware[22:24] = bytes([build >> 8, build & 0xFF])
    return bytes(firmware)


def case_firmware_build(args, x):
    """Device > Update Firmware... on the dimmer with an image of version 1.06, build 7: afterwards the
    dimmer's Engineering page asks for its version and build, and the dimmer answers with the new ones."""
    network, program = start_with_dimmer(args, x)
    add_dimmer(x, program)
    sheet = open_device_config(x, program, network)
    x.wait_still(sheet)
    shot(args, x, "firmware-build-before")
    answer(x, program, sheet, "Escape")
    path = os.path.join(x.tmp, "dimmer.s19")
    write_s1_records(path, firmware_image(72, 0x0106, 7))
    dialog = menu(x, program, "d", "u", dialog="Update Device Firmware")
    x.key("alt+f")
    x.type_text(path)
    told = program.status.mark()
    answer(x, program, dialog)
    program.status.wait_done(told, "the firmware goes to the dimmer", 120)
    since = len(network.replies)
    sheet = open_device_config(x, program, network)
    # The version (item 1) and build (item 6) the dimmer gives: 1.06 and 7.
    check(wait_until(lambda: (network.pump(0.1), any(
        re.match(r"^AC .. 81 48 00 03 .. .. .. 01 00 .. 01 06", r) for r in network.replies[since:]))[1], 15),
          "the dimmer says version 1.06: %r" % network.replies[since:])
    check(wait_until(lambda: (network.pump(0.1), any(
        re.match(r"^AC .. 81 48 00 03 .. .. .. 06 06 .. 00 07", r) for r in network.replies[since:]))[1], 15),
          "the dimmer says build 7: %r" % network.replies[since:])
    x.wait_still(sheet)
    shot(args, x, "firmware-build-after")
    answer(x, program, sheet, "Escape")
    finish(x, program)


def case_firmware_browse(args, x):
    """Device > Update Firmware... with a path typed into Filename: Browse opens the file dialog in that
    path's folder with its name chosen, so Enter takes the file; the firmware filters read as the program
    names them."""
    network, program = start_with_panel(args, x)
    select_row(x, program, DEVICE_ROW)
    folder = os.path.join(x.tmp, "site", "firmware")
    os.makedirs(folder)
    path = os.path.join(folder, "panel.s19")
    write_s1_records(path, firmware_image(207, 0x0401, 3))
    dialog = menu(x, program, "d", "u", dialog="Update Device Firmware")
    x.key("alt+f", "ctrl+a")
    x.type_text(path)
    before = program.windows()
    x.key("alt+b")
    chooser = new_window(x, program, before, 10, name="Open")
    check(chooser, "Browse opens the file dialog: %r" % [x.name_of(w) for w in program.windows()])
    shown(x, chooser)
    shot(args, x, "firmware-browse-dialog")
    # Enter takes the name it shows: only in the typed path's folder is there such a file.
    x.key("Return")
    check(wait_until(lambda: chooser not in program.windows(), 10),
          "the file dialog opened in %s and took panel.s19 from there" % folder)
    check(not boxes(x, program, before), "the file loads without a message: %r" % program.status.messages[-2:])
    x.wait_still(dialog)
    shot(args, x, "firmware-browse-loaded")
    answer(x, program, dialog, "Escape")
    finish(x, program)


SENSOR = "177:4"
SENSOR_SHEET = "Controller Settings Motion Sensor Box 4"


def case_sensor_sheet_question(args, x):
    """A motion and PE sensor's Device Config sheet: on its "PE" page (PE cell 1, read when it opens) a
    Motion timeout typed and the sheet closed asks whether to write it; Yes writes the cell, reads it back
    and says so, and the sensor holds the value. Its Engineering sheet: a Motion Enable box ticked on the
    "PEIR Enable" page asks the same; Yes sends the suspend and resume messages and says that no device
    answers them, so that they are sent, not confirmed."""
    network = Network(x, args, ["--sensor"])
    program = start(x, args, network, {"Options": {"D2Features": 1, "RetryDelay": 100},
                                       "Loader": {"DeviceCode": 177, "Box": 4, "ReadEECfg": 0, "LoadFileData": 0}})
    network.keep_reading()
    empty = frame_pixels(x, program, TREE_AREA)
    dialog = menu(x, program, "d", "r", dialog="Search-List devices")
    answer(x, program, dialog)
    check(wait_until(lambda: frame_pixels(x, program, TREE_AREA) != empty, 15), "the sensor shows in the device tree")
    select_row(x, program, DEVICE_ROW)
    # Device > Device Config: the "PE" page reads PE cell 1 (entity 4, parameter 1, index 1).
    since = len(network.packets)
    sheet = menu(x, program, "d", "o", dialog=SENSOR_SHEET)
    check(network.heard_match(r"^AC .. 84 .. .. .. B1 00 04 04 01 00 01 00 01", 15, since),
          "the PE page reads PE cell 1: %r" % network.packets[since:])
    x.wait_still(sheet)
    # The instance, the two actions, then Motion timeout.
    x.key("Tab", "Tab", "Tab", "End", *(["BackSpace"] * 6))
    x.type_text("1234")
    x.wait_still(sheet)
    shot(args, x, "sensor-sheet-typed")
    before = program.windows()
    told = len(program.status.messages)
    x.key("Escape")
    box = expect_box(args, x, program, before, "sensor-sheet-question", "the sensor's sheet asks before it closes")
    check(said(program, "Write the changes to Motion Sensor Box 4?"), "the question names the sensor: %r"
          % program.status.messages[told:])
    answer(x, program, box, "y")
    network.wait_state(lambda st: st["pe1"][4:6] == bytes([0x04, 0xD2]), "Yes writes the Motion timeout to the sensor",
                       20, device=SENSOR)
    check(wait_until(lambda: "Wrote the changes to Motion Sensor Box 4." in program.status.messages[told:], 20),
          "the outcome is said once the cell is read back: %r" % program.status.messages[told:])
    done = expect_box(args, x, program, before, "sensor-sheet-written", "the outcome is on the screen")
    answer(x, program, done)
    check(wait_until(lambda: sheet not in program.windows(), 10), "the sheet closes")

    # Device > Engineering..., its "PEIR Enable" page: Motion Enable of preset 1 ticked.
    sheet = menu(x, program, "d", "n", dialog=SENSOR_SHEET)
    x.wait_still(sheet)
    x.key("ctrl+shift+Tab")
    x.wait_still(sheet)
    # The area, then preset 1's Motion Enable box.
    x.key("Tab", "space")
    x.wait_still(sheet)
    shot(args, x, "peir-ticked")
    since = len(network.packets)
    before = program.windows()
    told = len(program.status.messages)
    x.key("Escape")
    box = expect_box(args, x, program, before, "peir-question", "the PEIR page asks before the sheet closes")
    check(said(program, "Write the changes to Motion Sensor Box 4?"), "the question names the sensor: %r"
          % program.status.messages[told:])
    answer(x, program, box, "y")
    # Suspend for presets 2..8 (mask 0xFE) and resume for preset 1, to area 1.
    check(network.heard_match(r" 00 01 FF .* FE ", 10, since) and network.heard_match(r" 00 01 FF .* 01 ", 10, since),
          "Yes sends the suspend and resume messages: %r" % network.packets[since:])
    outcome = ('The changes on "PEIR Enable" were sent to area 1 as messages that no device answers: whether the '
               'devices took them cannot be confirmed.')
    check(wait_until(lambda: outcome in program.status.messages[told:], 20),
          "the outcome says they were sent, not confirmed: %r" % program.status.messages[told:])
    check(not any("Wrote the changes" in m for m in program.status.messages[told:]),
          "nothing claims they were written: %r" % program.status.messages[told:])
    done = expect_box(args, x, program, before, "peir-sent", "the outcome is on the screen")
    answer(x, program, done)
    check(wait_until(lambda: sheet not in program.windows(), 10), "the sheet closes")
    finish(x, program)


def case_ir_properties_question(args, x):
    """The IR device's Engineering sheet, its "IR Properties" page: the beep box changed by its access key
    and the sheet closed asks whether to write the change; Yes stores it in the project's copy of the
    device's EEPROM image and says so (not that the device has it), and the saved project holds it."""
    network, program = start_with_panel(args, x, {"Options": {"D2Features": 1, "RetryDelay": 100},
                                                  "Loader": {"DeviceCode": 172, "Box": 1, "ReadEECfg": 1}})
    select_row(x, program, DEVICE_ROW)
    project = os.path.join(x.tmp, "ir-before.qnp")
    save_as(x, program, project)
    beep = panel_image_byte(project, 6, 172)
    check(beep is not None, "the saved project holds the IR device's image")
    before = program.windows()
    sheet = menu(x, program, "d", "n", dialog="Controller Settings IR Device Box 1")
    x.wait_still(sheet)
    x.key("ctrl+shift+Tab")
    # The image's acquisition time-out may differ from the program's: the page says so first.
    told = len(program.status.messages)
    if wait_until(lambda: boxes(x, program, before + [sheet]), 3):
        answer(x, program, boxes(x, program, before + [sheet])[0], "Return")
    x.wait_still(sheet)
    x.key("alt+p")
    x.wait_still(sheet)
    shot(args, x, "ir-properties-changed")
    x.key("Escape")
    box = expect_box(args, x, program, before + [sheet], "ir-properties-question", "the sheet asks before it closes")
    check(said(program, "Write the changes to IR Device Box 1?"), "the question names the IR device: %r"
          % program.status.messages[told:])
    answer(x, program, box, "y")
    outcome = ('The changes on "IR Properties" are stored in the project\'s copy of the EEPROM image of IR Device '
               'Box 1; they reach the device when the image is written to it.')
    check(wait_until(lambda: outcome in program.status.messages[told:], 10),
          "the outcome says where the change is: %r" % program.status.messages[told:])
    done = expect_box(args, x, program, before + [sheet], "ir-properties-stored", "the outcome is on the screen")
    answer(x, program, done)
    check(wait_until(lambda: sheet not in program.windows(), 10), "the sheet closes")
    x.key("ctrl+s")
    check(wait_until(lambda: panel_image_byte(project, 6, 172) == beep ^ 0x04, 10),
          "the saved image's beep bit is changed: %r, was %r" % (panel_image_byte(project, 6, 172), beep))
    finish(x, program)


# The IR device's learnt code as its code buffers hold it: the length (two bytes), then the remote's code.
REMOTE_CODE = "0018" + "0000006d00000004006000180030001800180018003003e8"
IR_BUFFER0 = 0x200  # where the simulated IR device's code buffer 0 starts


def ir_image_bytes(path, start, count):
    """Bytes of the IR device's EEPROM image as a saved project holds it, in hex, or None: the image is found
    by the pattern its bytes 7 to 40 hold and the IR data vector (0x0080) at byte 53, which the panel's image,
    whose pattern holds the same bytes a little later, lacks."""
    with open(path, "rb") as f:
        data = f.read()
    pattern = bytes(((i * 7 + 172) & 0xFF) for i in range(7, 41))
    at = data.find(pattern)
    while at >= 0:
        begin = at - 7
        if begin >= 0 and data[begin + 53:begin + 55] == b"\x00\x80" and begin + start + count <= len(data):
            return data[begin + start:begin + start + count].hex()
        at = data.find(pattern, at + 1)
    return None


def ir_properties_beep(args, x, program):
    """The IR device's Engineering sheet, its IR Properties page: the beep box changed by its access key, the
    sheet closed and the change stored in the project's copy of the image."""
    before = program.windows()
    sheet = menu(x, program, "d", "n", dialog="Controller Settings IR Device Box 1")
    x.wait_still(sheet)
    x.key("ctrl+shift+Tab")
    # The image's acquisition time-out may differ from the program's: the page says so first.
    if wait_until(lambda: boxes(x, program, before + [sheet]), 3):
        answer(x, program, boxes(x, program, before + [sheet])[0], "Return")
    x.wait_still(sheet)
    x.key("alt+p")
    x.wait_still(sheet)
    x.key("Escape")
    box = expect_box(args, x, program, before + [sheet], "ir-code-beep-question", "the sheet asks before it closes")
    answer(x, program, box, "y")
    done = expect_box(args, x, program, before + [sheet], "ir-code-beep-stored", "the outcome is on the screen")
    answer(x, program, done)
    check(wait_until(lambda: sheet not in program.windows(), 10), "the sheet closes")


def case_ir_code_range_write(args, x):
    """A code learnt into a new model of a new IR device (into code buffer 1, as the options choose) and
    tested: Test Model writes it into code buffer 0 of the device's EEPROM, a part of the image the project's
    copy does not hold. That write is the device's own: the image's row stays unmarked, and Device > Load
    All Files from Device asks about the changed models alone and brings the code into the project. The beep
    box changed on the IR Properties page, a second test leaves that change counting: the tree marks the
    image, Flash > Read from device asks naming it, No keeps it in the saved project; Yes reads the
    device's image."""
    network, program = start_with_panel(args, x, {"Options": {"D2Features": 1, "RetryDelay": 100},
                                                  "DIRSettings": {"LearnBufferSelect": 1}})
    network.keep_reading()
    new_ir_device(args, x, program)
    image_row, models_row = IR_ROW + 16, IR_ROW + 4 * 16
    check(wait_until(lambda: inked(x.pixels(*row_strip(x, program, models_row))), 10), "the IR device's items show")
    # Its EEPROM image read: the copy the device holds, unmarked.
    select_row(x, program, image_row)
    told = program.status.mark()
    answer(x, program, menu(x, program, "l", "r", dialog="Read EEPROM Image from Device"))
    program.status.wait_done(told, "the IR device's image is read")
    buffers = network.state("172:1")["buffers"]
    check(buffers == ("0000", "0000"), "the IR device's code buffers start empty: %r" % (buffers,))
    gx, gy, _, _ = x.geometry(program.window)
    mark = (gx + 40, gy + image_row - 8, 20, 16)  # the image's icon, which carries the mark
    select_row(x, program, models_row)
    x.wait_still(tree_area(x, program))
    unmarked = x.pixels(*mark)
    shot(args, x, "ir-code-image-read")
    # A model, and a code learnt into it.
    menu(x, program, "p", "r")
    x.activate(program.window)
    x.key("Right")
    check(wait_until(lambda: inked(x.pixels(*row_strip(x, program, models_row + 16))), 10), "the new model shows")
    select_row(x, program, models_row + 16)
    told = program.status.mark()
    learn = menu(x, program, "l", "c", dialog="Learn Code - <New Model>")
    x.key("alt+r")
    check(wait_until(lambda: any(line.startswith("IR Device Box 1 learned a code for <New Model>")
                                 for line in program.status.lines[told:]), 30),
          "the code is learnt: %r" % program.status.lines[told:])
    answer(x, program, learn)
    network.wait_state(lambda st: st["buffers"] == ("0000", REMOTE_CODE) and st["ir-mode"] == "transmit",
                       "the device learnt the remote's code into buffer 1", device="172:1")

    def test_model(what):
        told = program.status.mark()
        test = menu(x, program, "l", "t", dialog="Test Model - <New Model>")
        x.key("Return")
        check(wait_until(lambda: "IR Device Box 1 sent <Operation 1> on all 8 outputs." in program.status.lines[told:],
                         30), "%s: the code is sent: %r" % (what, program.status.lines[told:]))
        answer(x, program, test, "Escape")
        network.wait_state(lambda st: st["buffers"][0] == REMOTE_CODE, what + ": the code is in buffer 0",
                           device="172:1")

    test_model("the first test")
    # The part written is the device's: the image's row is not marked, and Load All asks nothing.
    x.wait_still(tree_area(x, program))
    shot(args, x, "ir-code-tested")
    check(x.pixels(*mark) == unmarked, "the image's row is not marked after the test")
    # Load All asks about the model the code went into, which the device lacks, and not about the image.
    told = program.status.mark()
    before = program.windows()
    select_row(x, program, IR_ROW)
    menu(x, program, "d", "l")
    box = expect_box(args, x, program, before, "ir-code-load-all", "Load All asks about the changed models")
    check(said(program, "1 file in the project has changes that are not on IR Device Box 1: | IR_MODL_IMO_ |  | "
                        "Load All Files would replace it"),
          "the question names the models alone: %r" % program.status.messages[-1:])
    answer(x, program, box, "n")
    program.status.wait_done(told, "Load All on the IR device")
    check(not boxes(x, program, before), "Load All asks nothing more: %r" % program.status.messages[-1:])
    project = os.path.join(x.tmp, "ir-code.qnp")
    save_as(x, program, project)
    check(wait_until(lambda: ir_image_bytes(project, IR_BUFFER0 + 33, 26) == REMOTE_CODE, 10),
          "the saved image holds the tested code in buffer 0: %r" % ir_image_bytes(project, IR_BUFFER0 + 33, 26))
    beep = int(ir_image_bytes(project, 6, 1), 16)
    # The beep changed on the IR Properties page: that change counts, through a second test.
    ir_properties_beep(args, x, program)
    select_row(x, program, models_row + 16)
    test_model("the second test")
    x.wait_still(tree_area(x, program))
    shot(args, x, "ir-code-tested-beep-changed")
    check(x.pixels(*mark) != unmarked, "the tree marks the image with the beep changed")
    for key, what in (("n", "No"), ("y", "Yes")):
        select_row(x, program, image_row)
        told = program.status.mark()
        before = program.windows()
        answer(x, program, menu(x, program, "l", "r", dialog="Read EEPROM Image from Device"))
        box = expect_box(args, x, program, before, "ir-code-read-asks-" + what.lower(), "the read asks")
        check(said(program, "The EEPROM image of IR Device Box 1 in the project has changes that are not on the "
                            "device."), "the question names the image: %r" % program.status.messages[-1:])
        answer(x, program, box, key)
        if what == "No":
            check(wait_until(lambda: any(line.endswith("nothing read; the project keeps its changed EEPROM image.")
                                         for line in program.status.lines[told:]), 10),
                  "No reads nothing: %r" % program.status.lines[told:])
            x.activate(program.window)
            check(x.wait_active(program.window, 10), "the main window has the keyboard again")
            x.key("ctrl+s")
            check(wait_until(lambda: ir_image_bytes(project, 6, 1) == "%02x" % (beep ^ 0x04), 10),
                  "No keeps the changed beep: %r, was %02x" % (ir_image_bytes(project, 6, 1), beep))
        else:
            program.status.wait_done(told, "the image is read")
            x.activate(program.window)
            check(x.wait_active(program.window, 10), "the main window has the keyboard again")
            x.key("ctrl+s")
            check(wait_until(lambda: ir_image_bytes(project, 6, 1) == "%02x" % beep, 10),
                  "Yes reads the device's beep: %r, was %02x" % (ir_image_bytes(project, 6, 1), beep))
    select_row(x, program, models_row)
    x.wait_still(tree_area(x, program))
    check(x.pixels(*mark) == unmarked, "the image read is not marked")
    finish(x, program)


CASES = {
    "capture-import": case_capture_import,
    "channel-levels": case_channel_levels,
    "preset-levels": case_preset_levels,
    "device-commands": case_device_commands,
    "device-files": case_device_files,
    "device-sheet-question": case_device_sheet_question,
    "eeprom-format": case_eeprom_format,
    "eeprom-edits-kept": case_eeprom_edits_kept,
    "eeprom-read-asks": case_eeprom_read_asks,
    "new-ir-device": case_new_ir_device,
    "firmware": case_firmware,
    "firmware-build": case_firmware_build,
    "firmware-browse": case_firmware_browse,
    "firmware-oversized": case_firmware_oversized,
    "hex-rows": case_hex_rows,
    "ir-identify": case_ir_identify,
    "leave-during-load": case_leave_during_load,
    "new-page": case_new_page,
    "number-refused": case_number_refused,
    "presets": case_presets,
    "preset-recall": case_preset_recall,
    "print": case_print,
    "print-preview": case_print_preview,
    "box-number": case_box_number,
    "contrast-round-trip": case_contrast_round_trip,
    "late-reply": case_late_reply,
    "preset-full": case_preset_full,
    "print-setup": case_print_setup,
    "sheet-keys": case_sheet_keys,
    "read-edited-asks": case_read_edited_asks,
    "save-failed-keeps-edits": case_save_failed_keeps_edits,
    "translation-apply": case_translation_apply,
    "tree-menu-greys": case_tree_menu_greys,
    "unchanged-asks-nothing": case_unchanged_asks_nothing,
    "sensor-sheet-question": case_sensor_sheet_question,
    "ir-properties-question": case_ir_properties_question,
    "ir-code-range-write": case_ir_code_range_write,
    "write-stopped": case_write_stopped,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    return run_case(parser, CASES)


if __name__ == "__main__":
    sys.exit(main())
