#!/usr/bin/env python3
"""A commissioning day's device commands in the real program, under a virtual X display with a window
manager, driven by real key and mouse events (XTEST, through xdotool), against the simulated network of
the run command (varnet-sim with its state folder, its devices holding a commissioned site's content).
What the devices did is read from the network's log ("72:3 took firmware", "72:3 wrote NAME") and state
folder, what the project holds from the saved project's bytes, and what the program said from its boxes'
and status bar's texts (its debugging output).

    commissioning_input.py --kestrune PATH --sim PATH --project-tool PATH CASE [--shots DIR]

firmware: the dimmer's firmware updated with Device > Update Firmware...: the dimmer takes it once and
the project holds no file for it; Save all files to Device has nothing to write (greyed), so the dimmer
takes nothing more. A project saved by an earlier version, in which the update's image was filed as a
file "firmware", opens without it and says so; Save all files to Device then writes the dimmer's other
file and no firmware, and the project saved again holds no "firmware".
overwrite: Set Translation and Comms Settings give the dimmer's project copy files; Save all files to
Device asks "Over write existing data?" first. No leaves the files the dimmer has, and the box that says
so refers to the question that came; Yes replaces them.
commands: a command that cannot act is greyed: Device > Diagnostics... of the dimmer (which has none),
Flash > Play IR Codes with a panel's file selected, the tree's Save all files to Device of a device
whose project copy holds no file; chosen, each leaves its menu open and does nothing.
capture: Device > Screen Capture of the touch panel: the panel sends a bitmap of its screen, the
program offers it for saving as a Windows bitmap, and the saved picture is the panel's screen (its first
page's backdrop); imported again, the main view shows it.
"""

import argparse
import os
import struct
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from commands_input import bmp_pixels  # noqa: E402
from outcomes_input import Told  # noqa: E402
from real_input import Program, boxes_of, check, new_window, run_case, shot  # noqa: E402
from xsession import SKIP, wait_until  # noqa: E402

DIMMER = "72:3"
PANEL = "207:2"
WINDOW = (10, 30, 1100, 800)  # where the main window is placed, and its size


class Log:
    """The simulated network's log lines (what the devices did), gathered as they come."""

    def __init__(self, process):
        self.lines = []
        self.lock = threading.Lock()

        def drain():
            for raw in process.stdout:
                with self.lock:
                    self.lines.append(raw.decode(errors="replace").strip())
        threading.Thread(target=drain, daemon=True).start()

    def count(self, line):
        with self.lock:
            return self.lines.count(line)

    def wait(self, line, what, times=1, timeout=60):
        check(wait_until(lambda: self.count(line) >= times, timeout),
              "%s: %r (log %r)" % (what, line, self.lines[-12:]))


def start(args, x, device):
    """The network and the program, the device preset for Read From Device; what it tells is read all the
    while (a pipe left unread would stop it)."""
    sim, state, _ = start_network_with_log(args, x)
    code, box = device.split(":")
    program = Program(x, args, profile={"Loader": {"DeviceCode": int(code), "Box": int(box), "ReadEECfg": 1,
                                                   "LoadFileData": 0}},
                      env={"KESTRUNE_DEBUG": "1"}, arguments=("-nosplash",))
    x.xdo("windowsize", "--sync", program.window, WINDOW[2], WINDOW[3])
    x.xdo("windowmove", "--sync", program.window, WINDOW[0], WINDOW[1])
    x.wait_placed(program.window)
    x.activate(program.window)
    x.wait_still(program.window)
    program.told = Told(program)
    threading.Thread(target=lambda: [program.told.pump(0.5) for _ in iter(int, 1)], daemon=True).start()
    return program, state, sim.log


def start_network_with_log(args, x):
    """The run command's network, serving the program as its communications server, with its state folder
    and log."""
    content = os.path.join(os.path.dirname(args.sim), "content")
    if not os.path.isdir(content):
        print("skipped: this build made no content for the simulated network")
        sys.exit(SKIP)
    state = os.path.join(x.tmp, "network")
    socket = os.path.join(x.tmp, "server.sock")
    sim = x.start_devices([args.sim, "--server", socket, "--state", state, "--seed", content, "--quiet"],
                          stdout=subprocess.PIPE)
    sim.log = Log(sim)
    check(wait_until(lambda: os.path.exists(socket), 15), "the simulated network serves")
    return sim, state, None


def said(program, text, since=0, timeout=10):
    """Waits until a box said the text (its debugging output puts " | " between the lines)."""
    line = text.replace("\r\n", "\n").replace("\n", " | ")
    return wait_until(lambda: any(m == line for m in program.told.messages[since:]), timeout)


def open_menu(x, program, key):
    before = program.windows()
    x.activate(program.window)
    x.key("alt+" + key)
    menu = new_window(x, program, before, 10)
    check(menu, "Alt+%s opens its menu: %r" % (key.upper(), [x.name_of(w) for w in program.windows()]))
    x.wait_still(menu)
    return menu


def choose(x, program, key, item, dialog=None, timeout=10):
    """A menu command by its mnemonics; the dialog it opens, when named."""
    before = program.windows()
    menu = open_menu(x, program, key)
    x.key(item)
    check(wait_until(lambda: menu not in program.windows(), 10), "Alt+%s %s closes the menu" % (key, item))
    if dialog is None:
        return None
    found = new_window(x, program, before, timeout, name=dialog)
    check(found, "Alt+%s %s opens %r: %r" % (key, item, dialog, [x.name_of(w) for w in program.windows()]))
    check(x.wait_active(found, 10), "%r has the keyboard" % dialog)
    x.wait_still(found)
    return found


def stays_greyed(args, x, program, menu, choice, picture, approach=()):
    """The open menu's entry, reached with the approach keys, chosen with the choice key: greyed, it leaves
    the menu open and does nothing. The approach is let settle first; then a Down after the choice moves
    the menu's highlight, which shows that the program took the choice with the menu still open (a command
    chosen ends the menu before the Down comes)."""
    before = program.windows()
    if approach:
        x.key(*approach)
        x.wait_still(menu, quiet=0.5)
    x.key(choice)
    x.wait_still(menu, quiet=0.5)
    shot(args, x, picture)
    drawn = x.pixels(*x.geometry(menu))
    x.key("Down")
    check(wait_until(lambda: menu not in program.windows() or x.pixels(*x.geometry(menu)) != drawn, 10),
          "the menu takes the key after %r" % choice)
    check(menu in program.windows(), "%r leaves the menu open: the entry is greyed" % choice)
    check(set(program.windows()) == set(before), "%r opens nothing: %r" % (choice, [x.name_of(w) for w in program.windows()]))
    x.key("Escape")
    check(wait_until(lambda: menu not in program.windows(), 10), "Escape closes the menu")


def answer(x, program, window, key="Return"):
    x.activate(window)
    check(x.wait_active(window, 10), "%r has the keyboard" % x.name_of(window))
    x.key(key)
    check(wait_until(lambda: window not in program.windows(), 10), "%r closes on %s" % (x.name_of(window), key))


def box(args, x, program, before, picture, what, timeout=20):
    found = wait_until(lambda: [w for w in boxes_of(x, program) if w not in before], timeout)
    check(found, what)
    check(x.wait_active(found[0], 10), "the box has the keyboard")
    x.wait_still(found[0])
    shot(args, x, picture)
    return found[0]


def read_device(args, x, program, log, device):
    """Device > Read From Device...: the search dialog, preset with the device; OK adds it."""
    dialog = choose(x, program, "d", "r", dialog="Search-List devices")
    answer(x, program, dialog)
    log.wait("%s read its EEPROM" % device, "the device's image is read")
    told = len(program.told.status)
    program.told.wait_status(r"EEPROM image", since=told - 1 if told else 0)
    x.wait_still(program.window)


def tool(args, *argv):
    r = subprocess.run([args.project_tool] + [str(a) for a in argv], capture_output=True, text=True)
    check(r.returncode == 0, "the project tool %s: %s" % (argv[0], r.stderr.strip()))
    return r.stdout


def save_as(x, program, path):
    """File > Save As...: the path typed into its dialog."""
    dialog = choose(x, program, "f", "a", dialog="Save As")
    x.key("ctrl+a")
    x.type_text(path)
    x.key("Return")
    check(wait_until(lambda: os.path.exists(path), 10), "the project is saved as " + path)
    check(wait_until(lambda: dialog not in program.windows(), 10), "the Save As dialog closes")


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
    program, state, log = start(args, x, DIMMER)
    read_device(args, x, program, log, DIMMER)
    # Device > Update Firmware...: an S-record file of firmware for the dimmer (device code 72, version 3.05).
    firmware = bytearray((i * 29 + 5) & 0xFF for i in range(64))
    firmware[0:5] = bytes([ord("B"), 2, 72, 0x03, 0x05])
    image = os.path.join(x.tmp, "dimmer.s19")
    write_s1_records(image, bytes(firmware))
    dialog = choose(x, program, "d", "u", dialog="Update Device Firmware")
    x.key("alt+f")
    x.type_text(image)
    answer(x, program, dialog)
    log.wait("%s took firmware" % DIMMER, "the dimmer takes the firmware")
    program.told.wait_status(r"^Wrote firmware 3\.05 build \d+ to 12 Channel Dimmer Box 3\.", 30)
    x.wait_still(program.window)
    shot(args, x, "firmware-updated")
    saved = os.path.join(x.tmp, "after-update.qnp")
    save_as(x, program, saved)
    files = tool(args, "files", saved)
    check(files == "", "the firmware update put no file into the project: %r" % files)
    # Device > Save all files to Device: nothing to write.
    menu = open_menu(x, program, "d")
    stays_greyed(args, x, program, menu, "s", "firmware-save-all-greyed")
    check(log.count("%s took firmware" % DIMMER) == 1, "the dimmer took the firmware once: %r" % log.lines[-8:])

    # A project saved while a firmware update's image was filed as a file "firmware".
    old = os.path.join(x.tmp, "filed-firmware.qnp")
    tool(args, "filed-firmware", old)
    check("72:3 firmware 96\n" in tool(args, "files", old), "the old project holds the image as a file")
    told = len(program.told.messages)
    before = program.windows()
    dialog = choose(x, program, "f", "o", dialog="Open")
    x.key("ctrl+a")
    x.type_text(old)
    x.key("Return")
    found = box(args, x, program, before + [dialog], "firmware-left-out", "the open says what was left out")
    text = ("filed-firmware.qnp held a file that is no device's file; it was left out:\r\nfirmware of 12 Channel Dimmer "
            "Box 3\r\n\r\nA file of such a name is what a firmware update or another transfer left behind. Written "
            "to the device it would start that transfer again, so Kestrune never writes it. Save the project to "
            "keep it without it.")
    check(said(program, text, told), "the box names the file and why: %r" % program.told.messages[told:])
    answer(x, program, found)
    check(program.wait_title(r"^filed-firmware(\.qnp)?\*? - Kestrune$"), "the old project is open: %r"
          % program.title())
    x.wait_still(program.window)
    shot(args, x, "old-project-open")
    # Save all files to Device writes the translation file after the question, and no firmware.
    before = program.windows()
    choose(x, program, "d", "s")
    found = box(args, x, program, before, "old-project-save-all", "Save all files to Device asks first")
    answer(x, program, found, "y")
    log.wait("%s wrote D1TOD2__XLT_" % DIMMER, "the dimmer takes the translation file")
    program.told.wait_status(r"^Wrote D1TOD2__XLT_ to 12 Channel Dimmer Box 3\.", 30)
    check(log.count("%s took firmware" % DIMMER) == 1, "the dimmer took no firmware again: %r" % log.lines[-8:])
    with open(os.path.join(state, "72-3", "files", "D1TOD2__XLT_"), "rb") as f:
        check(f.read() == bytes([0x5C, 0x01, 0x20, 0x30, 0x40, 0x50, 0x60, 0x00, 1, 2, 3, 4]),
              "the dimmer holds the project's translation file")
    check(not os.path.exists(os.path.join(state, "72-3", "files", "firmware")), "the dimmer holds no file firmware")
    resaved = os.path.join(x.tmp, "resaved.qnp")
    save_as(x, program, resaved)
    files = tool(args, "files", resaved)
    check(files == "72:3 D1TOD2__XLT_ 12\n", "saved again, the project holds no firmware: %r" % files)


OVERWRITE = "Over write existing data?\nDevice::12 Channel Dimmer Box 3"


def save_all(args, x, program, reply, picture):
    """Device > Save all files to Device: it asks first; the reply answers the question."""
    told = len(program.told.messages)
    before = program.windows()
    choose(x, program, "d", "s")
    found = box(args, x, program, before, picture, "Save all files to Device asks before it writes")
    check(said(program, OVERWRITE, told), "it asks %r: %r" % (OVERWRITE, program.told.messages[told:]))
    answer(x, program, found, reply)


def case_overwrite(args, x):
    program, state, log = start(args, x, DIMMER)
    read_device(args, x, program, log, DIMMER)
    # The settings dialogs put the dimmer's translation settings and port filters into the project.
    sheet = choose(x, program, "d", "t", dialog="Packet translation settings 12 Channel Dimmer Box 3")
    shot(args, x, "translation-sheet")
    answer(x, program, sheet)
    sheet = choose(x, program, "d", "m", dialog="Message Transmission and Translation Filters")
    shot(args, x, "comms-settings-sheet")
    answer(x, program, sheet)
    x.wait_still(program.window)
    saved = os.path.join(x.tmp, "dimmer.qnp")
    save_as(x, program, saved)
    names = [line.split()[1] for line in tool(args, "files", saved).splitlines()]
    check("D1TOD2__XLT_" in names and len(names) >= 2, "the dialogs gave the dimmer's copy files: %r" % names)
    # Asked first, Yes: the dimmer takes them all.
    save_all(args, x, program, "y", "save-all-asks")
    for name in names:
        log.wait("%s wrote %s" % (DIMMER, name), "the dimmer takes the project's files")
    program.told.wait_status(r"All %d transfers done\.$" % len(names), 30)
    # No: the dimmer keeps the files it has, and the box that says so refers to the question that came.
    told = len(program.told.messages)
    before = program.windows()
    save_all(args, x, program, "n", "save-all-asks-again")
    found = box(args, x, program, before, "save-all-refused", "the refusals come in a box")
    refused = ("12 Channel Dimmer Box 3 refused to take D1TOD2__XLT_: it already has a file of that name. | Answer "
               "Yes to \"Over write existing data?\" to replace the device's file.")
    check(wait_until(lambda: any(refused in m for m in program.told.messages[told:]), 10),
          "the box says which file the dimmer has and how to replace it: %r" % program.told.messages[told:])
    answer(x, program, found)
    check(all(log.count("%s wrote %s" % (DIMMER, name)) == 1 for name in names), "No writes nothing again")
    # Yes replaces them.
    save_all(args, x, program, "y", "save-all-yes")
    for name in names:
        log.wait("%s wrote %s" % (DIMMER, name), "Yes writes the files again", 2)
        check(log.count("%s deleted %s" % (DIMMER, name)) == 1, "the dimmer's own %s goes first" % name)


TREE = (64, 158, 120, 567)  # the device tree's labels, right of their icons, from the main window's top left
VIEW = (200, 100)  # above and left of the main view's top left, from the main window's top left


def tree_area(x, program):
    gx, gy, _, _ = x.geometry(program.window)
    return gx + TREE[0], gy + TREE[1], TREE[2], TREE[3]


def selected_row(x, program):
    """The screen y of the tree's selected row (its dark blue), or None."""
    left, top, width, height = tree_area(x, program)
    picture = x.pixels(left, top, width, height)
    rows = sorted({top + (i // 4) // width for i in range(0, len(picture), 4)
                   if picture[i] > 100 and picture[i + 1] < 80 and picture[i + 2] < 80})
    return (rows[0] + rows[-1]) // 2 if rows and rows[-1] - rows[0] < 20 else None


def select_by_name(x, program, name):
    """Types the start of an item's name into the focused tree: the row it selects."""
    shown = x.pixels(*tree_area(x, program))
    x.type_text(name)
    check(wait_until(lambda: x.pixels(*tree_area(x, program)) != shown, 10), "typing %r selects a row" % name)
    x.wait_still(tree_area(x, program))
    row = selected_row(x, program)
    check(row, "typing %r selects one row of the tree" % name)
    return row


def case_commands(args, x):
    program, state, log = start(args, x, PANEL)
    read_device(args, x, program, log, PANEL)
    # The dimmer as well: the search dialog shows the panel; the dimmer is the seventh device type.
    dialog = choose(x, program, "d", "r", dialog="Search-List devices")
    x.key("alt+d", *["Down"] * 6, "alt+n", "ctrl+a")
    x.type_text("3")
    x.wait_still(dialog)
    shot(args, x, "search-dialog-dimmer")
    answer(x, program, dialog)
    log.wait("%s read its EEPROM" % DIMMER, "the dimmer's image is read")
    x.wait_still(program.window)
    # The dimmer selected in the tree: Device > Diagnostics... is greyed, it has none.
    gx, gy, _, _ = x.geometry(program.window)
    left, top, width, height = tree_area(x, program)
    x.click(left, top + height - 10)
    x.key("Home")
    row = select_by_name(x, program, "12 C")
    menu = open_menu(x, program, "d")
    stays_greyed(args, x, program, menu, "g", "dimmer-diagnostics-greyed")
    # The tree's menu of the dimmer: Save all files to Device (its fifth entry) is greyed, the dimmer's copy
    # holds no file.
    before = program.windows()
    x.click(left + 20, row, button=3)
    menu = new_window(x, program, before, 10)
    check(menu, "a right click on the dimmer opens its menu")
    x.wait_still(menu)
    stays_greyed(args, x, program, menu, "Return", "dimmer-tree-menu-save-all-greyed", approach=["Down"] * 5)
    # A file of the panel selected: Flash > Play IR Codes is greyed, only the IR device plays.
    x.click(left, top + height - 10)
    x.key("Home", "Right")
    select_by_name(x, program, "PAGE0001")
    menu = open_menu(x, program, "l")
    stays_greyed(args, x, program, menu, "p", "panel-file-play-ir-greyed")
    check(not boxes_of(x, program), "no command said anything")


def panel_pixels(bitmap):
    """A panel bitmap's pixels as rows of booleans (True white): an 8-byte big-endian header (width,
    height, 16-bit units per row, bytes of rows), then the rows from the top, a pixel a bit from a unit's
    top bit on."""
    width, height, units, _ = struct.unpack(">4H", bitmap[:8])
    row = units * 2
    return [[bool(bitmap[8 + y * row + x // 8] & (0x80 >> (x % 8))) for x in range(width)] for y in range(height)]


def case_capture(args, x):
    program, state, log = start(args, x, PANEL)
    read_device(args, x, program, log, PANEL)
    with open(os.path.join(state, "207-2", "files", "BACKDROPBMP_"), "rb") as f:
        backdrop = panel_pixels(f.read())
    check(len(backdrop) == 240 and len(backdrop[0]) == 320, "the panel's backdrop fills its screen")
    # Device > Screen Capture: the panel sends its screen, and the program offers it as a Windows bitmap.
    told = len(program.told.messages)
    dialog = choose(x, program, "d", "c", dialog="Save As", timeout=30)
    log.wait("%s read screendump" % PANEL, "the panel sends its screen")
    program.told.wait_status(r"^Read the screen from Touch Panel Box 2\.$", 30)
    shot(args, x, "capture-save-as")
    picture = os.path.join(x.tmp, "panel-screen.bmp")
    x.key("ctrl+a")
    x.type_text(picture)
    x.key("Return")
    check(wait_until(lambda: dialog not in program.windows(), 10), "the Save As dialog closes")
    check(wait_until(lambda: os.path.exists(picture), 10), "the capture is saved as " + picture)
    check(not program.told.messages[told:], "nothing is said to be damaged: %r" % program.told.messages[told:])
    with open(picture, "rb") as f:
        data = f.read()
    check(len(data) == 62 + 240 * 40 and struct.unpack("<I", data[10:14])[0] == 62,
          "a 62-byte head and 240 rows of 40 bytes: %d bytes" % len(data))
    saved = bmp_pixels(data)
    check(len(saved) == 240 and len(saved[0]) == 320, "the picture is the panel's screen, 320 x 240")
    wrong = [(x_, y) for y in range(240) for x_ in range(320) if saved[y][x_] != backdrop[y][x_]]
    check(not wrong, "the picture shows what the panel shows, pixel for pixel: %d differ, the first %r"
          % (len(wrong), wrong[:5]))
    # The picture imported into the project again with Flash > Import File...: the main view shows it.
    dialog = choose(x, program, "l", "i", dialog="Open")
    x.key("ctrl+a")
    x.type_text(picture)
    x.key("Return")
    check(wait_until(lambda: dialog not in program.windows(), 10), "the Open dialog closes")
    found = box(args, x, program, [], "capture-import-converts", "the import offers to convert the picture")
    answer(x, program, found, "y")
    left, top, width, height = tree_area(x, program)
    x.click(left, top + height - 10)
    x.key("Home", "Right")
    select_by_name(x, program, "panel_sc")
    gx, gy, gw, gh = x.geometry(program.window)
    view = (gx + VIEW[0], gy + VIEW[1], gw - VIEW[0] - 20, gh - VIEW[1] - 40)
    x.wait_still(view)
    shot(args, x, "capture-imported")
    # On the screen: the panel's screen at its size, its top left where the first row of 320 dark pixels
    # begins (the outer line of its frame).
    raw = x.pixels(*view)
    dark = [[raw[4 * (y * view[2] + x_)] < 64 for x_ in range(view[2])] for y in range(view[3])]

    def frame_top():
        for y in range(view[3] - 240):
            run = 0
            for x_ in range(view[2]):
                run = run + 1 if dark[y][x_] else 0
                if run == 320 and (x_ + 1 == view[2] or not dark[y][x_ + 1]):
                    return x_ - 319, y
        return None
    origin = frame_top()
    check(origin and origin[0] + 320 <= view[2], "the main view shows the whole picture")
    ox, oy = origin
    wrong = [(x_, y) for y in range(240) for x_ in range(320) if dark[oy + y][ox + x_] == backdrop[y][x_]]
    check(not wrong, "the main view shows the panel's screen, pixel for pixel: %d differ, the first %r"
          % (len(wrong), wrong[:5]))


CASES = {
    "capture": case_capture,
    "commands": case_commands,
    "firmware": case_firmware,
    "overwrite": case_overwrite,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--project-tool", required=True)
    return run_case(parser, CASES)


if __name__ == "__main__":
    sys.exit(main())
