#!/usr/bin/env python3
"""A technician's round through the program's dialogs, driven by real key and
mouse events (XTEST, through xdotool) under a virtual X display with a window
manager, against the simulated network behind the communications server:

- a touch panel read into the project; a Windows bitmap made by ImageMagick
  imported from the PC (converted to a panel bitmap) and exported back to the
  PC as a Windows bitmap, which ImageMagick finds pixel for pixel the same;
- a page file made here imported and shown in the main view (its picture
  widget shows the imported bitmap);
- the panel's "LCD Settings" changed (the time-out, and the start page chosen
  in the page picker, which lists the imported page before Utils) and the
  EEPROM image written to the panel: the simulated panel's EEPROM then
  differs from what it held in those fields' bytes only;
- an IR device added, a component made in its grid and played from "Play IR
  Codes": the simulated IR device is asked to play that component's operation.

    dialogs_input.py --kestrune PATH --sim PATH [--shots DIR]

What the simulated devices hold is asked of the simulator itself (SIGUSR1
prints their EEPROM and the IR device's plays).
"""

import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from real_input import Failure, Program, check, new_window, selected_at, shot  # noqa: E402
from xsession import SKIP, LineReader, XSession, wait_until  # noqa: E402

# Where the device tree's first row and the main view are, in the main
# window's client area, with the fresh profile's layout.
TREE_ROW0 = (90, 152)
MAIN_VIEW = (480, 350)

TIMEOUT_OFFSET = 122  # the panel's inactivity time-out, big-endian seconds
START_PAGE_OFFSET = 116  # the goto code of the page shown at start
PAGE_NUMBER = 5


def field(text, width):
    data = text.encode("latin-1")[:width]
    return data + bytes(width - len(data))


def page_record(tag, number, x, y, w, h, title, style=0xE0, backdrop=""):
    """A version-1 page-file record: the 32-byte head, backdrop, title, function and its data."""
    head = field(tag, 8) + struct.pack(">HHHHHHIIHBB", number, 160, x, y, w, h, 0, style, 0xFFFF, 255, 0)
    return head + field(backdrop, 14) + field(title, 80) + struct.pack(">H", 0) + bytes(32)


def page_file(path, bitmap):
    """Page 5 (its number is in its name), "Lobby": two buttons, a text and a button showing the bitmap."""
    with open(path, "wb") as f:
        f.write(page_record("<page>", PAGE_NUMBER, 10, 10, 100, 45, "Lobby", style=0))
        f.write(page_record("<butt>", 1, 20, 30, 120, 40, "Lights On"))
        f.write(page_record("<butt>", 2, 160, 30, 120, 40, "Lights Off"))
        f.write(page_record("<text>", 3, 20, 100, 260, 30, "Lobby panel"))
        f.write(page_record("<butt>", 4, 20, 150, 80, 60, "", backdrop=bitmap))


class Devices:
    """The simulated network, asked what its devices hold."""

    def __init__(self, x, args, socket):
        self.process = x.start_devices([args.sim, "--server", socket, "--quiet"], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        check(wait_until(lambda: os.path.exists(socket), 10), "the simulated network serves")

    def state(self):
        """{"eeprom": {(code, box): bytes}, "plays": [(box, component, operation, count)]}."""
        self.process.send_signal(signal.SIGUSR1)
        eeprom, plays = {}, []
        while True:
            line = self.reader.line(10)
            check(line is not None, "the simulated network reports its devices")
            if line == "end":
                return {"eeprom": eeprom, "plays": plays}
            parts = line.split()
            if parts[0] == "eeprom":
                eeprom[(int(parts[1]), int(parts[2]))] = bytes(int(b, 16) for b in parts[3:])
            elif parts[0] == "ir-play":
                plays.append(tuple(int(v) for v in parts[1:5]))


def client_point(x, program, point):
    gx, gy, _, _ = x.geometry(program.window)
    return gx + point[0], gy + point[1]


def menu_command(x, program, menu_key, *keys):
    """Alt+<menu key>, then the item's keys, once the menu is up."""
    x.activate(program.window)
    before = program.windows()
    x.key("alt+" + menu_key)
    menu = new_window(x, program, before, 10)
    check(menu, "Alt+%s opens its menu" % menu_key.upper())
    x.wait_still(menu)
    x.key(*keys)
    check(wait_until(lambda: menu not in program.windows(), 10), "the menu closes")


def dialog_by_menu(x, program, name, menu_key, *keys, timeout=10):
    before = program.windows()
    menu_command(x, program, menu_key, *keys)
    dialog = new_window(x, program, before, timeout, name=name)
    check(dialog, "the menu opens %r: %r" % (name, [x.name_of(w) for w in program.windows()]))
    shown(x, dialog)
    return dialog


def shown(x, window):
    """Waits until a new window has the keyboard and is drawn."""
    check(x.wait_active(window), "%r has the keyboard" % x.name_of(window))
    x.wait_still(window)


def closes(x, program, window, what):
    check(wait_until(lambda: window not in program.windows(), 15), what)


def answer_box(x, program, key, what):
    """The program's message box (titled with the program's name) answered with a key."""
    box = wait_until(lambda: [w for w in program.windows() if w != program.window and x.name_of(w) == "Kestrune"],
                     15)
    check(box, what)
    x.activate(box[0])
    x.key(key)
    closes(x, program, box[0], "the box closes")


def tree_select(x, program, *keys):
    """Keys to the device tree after a click on its first row."""
    x.click(*client_point(x, program, TREE_ROW0))
    check(wait_until(lambda: selected_at(x, program, TREE_ROW0), 10), "the click selects the tree's first row")
    x.key(*keys)
    x.wait_still(program.window)


def read_touch_panel(args, x, program):
    """Device, Read From Device: the touch panel of box 2, with its EEPROM."""
    search = dialog_by_menu(x, program, "Search-List devices", "d", "r")
    x.key("Home")  # the first device type: Touch Panel
    x.key("alt+n", "ctrl+a")
    x.type_text("2")
    shot(args, x, "dialogs-1-search-panel")
    x.key("Return")
    closes(x, program, search, "OK ends the search")


def import_and_export_bitmap(args, x, program, folder):
    source = os.path.join(folder, "logo.bmp")
    subprocess.run(["convert", "-size", "40x20", "xc:white", "-fill", "black", "-draw", "rectangle 2,2 17,17",
                    "-draw", "line 20,0 39,19", "-type", "bilevel", "BMP3:" + source], check=True)
    # Flash, Import File...: the file dialog takes the path; the bitmap is converted.
    tree_select(x, program, "Home")
    opened = dialog_by_menu(x, program, "Open", "l", "i")
    x.type_text(source)
    x.key("Return")
    closes(x, program, opened, "the file dialog takes the path")
    shot(args, x, "dialogs-2-convert-question")
    answer_box(x, program, "Return", "the program offers to convert the Windows bitmap")
    # The panel's last file is the bitmap: the panel expanded, End.
    tree_select(x, program, "Home", "Left", "Right", "End")
    shot(args, x, "dialogs-3-bitmap-shown")
    # Flash, Export File...: converted back to a Windows bitmap, saved where typed.
    before = program.windows()
    menu_command(x, program, "l", "e")
    answer_box(x, program, "Return", "the program offers to convert the panel bitmap to a Windows bitmap")
    save = new_window(x, program, before, 10, name="Save As")
    check(save, "the save dialog follows")
    exported = os.path.join(folder, "exported.bmp")
    shown(x, save)
    shot(args, x, "dialogs-4-export-save")
    x.key("ctrl+a")
    x.type_text(exported)
    x.key("Return")
    closes(x, program, save, "the save dialog takes the path")
    check(wait_until(lambda: os.path.exists(exported) and os.path.getsize(exported) > 0, 10),
          "the exported bitmap is on disk")
    identify = subprocess.run(["identify", "-format", "%m %w %h", exported], capture_output=True, text=True)
    check(identify.stdout.strip() in ("BMP 40 20", "BMP3 40 20"), "ImageMagick reads a 40 x 20 Windows bitmap: %r" % identify.stdout)
    compare = subprocess.run(["compare", "-metric", "AE", source, exported, "null:"], capture_output=True, text=True)
    check(compare.stderr.strip() == "0", "it has the imported bitmap's pixels (%s differ)" % compare.stderr.strip())


def import_page(args, x, program, folder):
    """A page file from the PC: no question; the panel's last file, shown in the main view."""
    page = os.path.join(folder, "PAGE0005PAG_")
    page_file(page, "logo____BMP_")
    tree_select(x, program, "Home")
    opened = dialog_by_menu(x, program, "Open", "l", "i")
    x.type_text(page)
    x.key("Return")
    closes(x, program, opened, "the file dialog takes the path")
    # Nothing marks a question that does not come: a while for a wrong one to show.
    time.sleep(0.5)
    check(len(program.windows()) == 1, "the page loads without a question: %r" % program.windows())
    tree_select(x, program, "Home", "Left", "Right", "End")
    shot(args, x, "dialogs-5-page-shown")


def change_lcd_settings_and_write(args, x, program, devices):
    before_image = devices.state()["eeprom"][(207, 2)]
    # Device, LCD Settings (its mnemonic is I).
    # The item stays grey until the panel's EEPROM has arrived: ask again then.
    sheet = None
    for _ in range(10):
        before = program.windows()
        menu_command(x, program, "d", "i")
        sheet = new_window(x, program, before, 3, name="LCD Settings")
        if sheet:
            break
        check(not [w for w in program.windows() if w not in before], "nothing else opened")
    check(sheet, "Device, LCD Settings opens the sheet")
    shown(x, sheet)
    shot(args, x, "dialogs-6-lcd-global")
    x.key("alt+t", "ctrl+a")
    x.type_text("300")
    # The page picker lists the panel's pages by number, then Utils.
    x.key("ctrl+Tab")
    x.wait_still(sheet)
    x.key("alt+s")
    x.key("End", "Home")
    x.wait_still(sheet)
    shot(args, x, "dialogs-7-lcd-start-page")
    x.key("ctrl+Tab")
    x.wait_still(sheet)
    shot(args, x, "dialogs-8-lcd-display")
    x.key("Return")
    closes(x, program, sheet, "OK confirms the sheet")
    # The sheet left the panel's EEPROM selected: Flash, Save to device.
    confirm = dialog_by_menu(x, program, "Write EEPROM Image to Device", "l", "s")
    x.key("Return")
    closes(x, program, confirm, "OK confirms the write")
    expected = bytearray(before_image)
    expected[TIMEOUT_OFFSET:TIMEOUT_OFFSET + 2] = (300).to_bytes(2, "big")
    expected[START_PAGE_OFFSET:START_PAGE_OFFSET + 2] = PAGE_NUMBER.to_bytes(2, "big")
    written = wait_until(lambda: devices.state()["eeprom"][(207, 2)] == bytes(expected), 30, 0.5)
    after = devices.state()["eeprom"][(207, 2)]
    changed = [i for i in range(min(len(after), len(before_image))) if after[i] != before_image[i]]
    check(written, "the panel's EEPROM holds the new time-out and start page, nothing else changed: bytes %r differ" % changed)


def play_ir_code(args, x, program, devices):
    # Device, New device...: the IR device (typed I in the list), at the box proposed.
    chooser = dialog_by_menu(x, program, "New", "d", "w")
    x.key("i")
    x.wait_still(chooser)
    shot(args, x, "dialogs-9-new-device")
    x.key("Return")
    closes(x, program, chooser, "OK takes the IR device")
    search = new_window(x, program, [program.window], 10, name="Search-List devices")
    check(search, "the device search follows")
    x.key("Return")
    closes(x, program, search, "OK adds the device")
    # The panel collapsed; the last row's device, expanded; its third file: Components.
    tree_select(x, program, "Home", "Left", "End", "Left", "Left", "Right", "Down", "Down", "Down")
    # Insert in the components grid makes a component.
    gx, gy, gw, gh = x.geometry(program.window)
    view = (gx + MAIN_VIEW[0] - 280, gy + MAIN_VIEW[1] - 200, 560, 400)
    x.click(*client_point(x, program, MAIN_VIEW))
    x.wait_still(view)
    empty = x.pixels(*view)
    x.key("Insert")
    check(wait_until(lambda: x.pixels(*view) != empty, 10), "Insert shows a component in the grid")
    x.wait_still(view)
    shot(args, x, "dialogs-10-component")
    play = dialog_by_menu(x, program, "Play IR Codes", "l", "p")
    x.key("Down")  # the list has the focus: its first component
    x.key("alt+e", "ctrl+a")
    x.type_text("7")
    shot(args, x, "dialogs-11-play")
    x.key("Return")
    played = wait_until(lambda: [p for p in devices.state()["plays"] if p[:3] == (1, 1, 7)], 20, 0.5)
    check(played, "the IR device is asked to play component 1, operation 7: %r" % devices.state()["plays"])
    x.wait_still(play)
    shot(args, x, "dialogs-12-played")
    # Idle again: Escape closes the dialog. While the play ends it does not: then it is pressed again.
    x.activate(play)
    x.key("Escape")
    if not wait_until(lambda: play not in program.windows(), 3):
        x.key("Escape")
    closes(x, program, play, "Escape closes Play IR Codes after the play")


def run(args, x):
    for tool in ("convert", "identify", "compare"):
        if shutil.which(tool) is None:
            print("skipped: missing " + tool)
            return SKIP
    socket = os.path.join(x.tmp, "server.sock")
    devices = Devices(x, args, socket)
    program = Program(x, args)
    check(wait_until(lambda: len(program.windows()) == 1, 15), "the splash goes")
    read_touch_panel(args, x, program)
    import_and_export_bitmap(args, x, program, x.tmp)
    import_page(args, x, program, x.tmp)
    change_lcd_settings_and_write(args, x, program, devices)
    play_ir_code(args, x, program, devices)
    program.process.send_signal(signal.SIGTERM)
    # The project was changed: the program may ask to save it.
    if program.wait_exit(5) is None:
        answer_box(x, program, "n", "the program asks whether to save the project")
        check(program.wait_exit() == 0, "the program ends")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--shots")
    args = parser.parse_args()
    with XSession(window_manager=True) as x:
        try:
            status = run(args, x)
        except Failure as e:
            shot(args, x, "dialogs-failed")
            print("FAILED: %s" % e)
            return 1
    if status == 0:
        print("passed")
    return status


if __name__ == "__main__":
    sys.exit(main())
