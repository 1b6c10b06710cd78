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
  in the page picker, which lists the imported page before Utils and shows
  its name and the headings whole) and the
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
import re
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
TREE_ROW0 = (90, 165)
TREE_ICON0 = (31, 165)  # the first row's image: a click there selects the row and never edits its label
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
    """Keys to the device tree after a click on its first row (on its image: a click on the label of
    the row already selected in a tree that has the keyboard opens the label for renaming)."""
    x.click(*client_point(x, program, TREE_ICON0))
    check(wait_until(lambda: selected_at(x, program, TREE_ROW0), 10), "the click selects the tree's first row")
    x.key(*keys)
    x.wait_still(program.window)


# The Motif hints' function bits a window tells the window manager.
MOTIF_RESIZE, MOTIF_MOVE, MOTIF_MINIMIZE, MOTIF_MAXIMIZE, MOTIF_CLOSE = 0x2, 0x4, 0x8, 0x10, 0x20


def window_manager_view(x, window):
    """What the program tells the window manager it may do with a window (Motif functions, size
    limits) and what the manager then offers (its allowed actions), as xprop reads them."""
    out = subprocess.run(["xprop", "-id", str(window), "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
                          "WM_NORMAL_HINTS"], env=x.env, capture_output=True, text=True).stdout
    motif = re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (0x[0-9a-f]+), (0x[0-9a-f]+)", out)
    functions = int(motif.group(2), 16) if motif and int(motif.group(1), 16) & 1 else None
    actions = set(re.findall(r"_NET_WM_ACTION_(\w+)", out))
    limits = [re.search(r"program specified %s size: (\d+) by (\d+)" % kind, out) for kind in ("minimum", "maximum")]
    minimum, maximum = [(int(m.group(1)), int(m.group(2))) if m else None for m in limits]
    return functions, actions, minimum, maximum


def check_fixed_size(x, window, what):
    """A window without a sizing frame or minimise and maximise boxes: the window manager may move and
    close it, nothing else, and its size limits are its size."""
    functions, actions, minimum, maximum = window_manager_view(x, window)
    size = tuple(x.geometry(window)[2:])
    check(functions == MOTIF_MOVE | MOTIF_CLOSE,
          "%s tells the window manager it may be moved and closed only: functions %r" % (what, functions))
    check(not actions & {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"},
          "the window manager offers no sizing of %s: %r" % (what, sorted(actions)))
    check(minimum == maximum == size, "%s is %r, its limits %r and %r" % (what, size, minimum, maximum))


def check_resizable(x, window, what):
    functions, actions, minimum, maximum = window_manager_view(x, window)
    want = MOTIF_MOVE | MOTIF_RESIZE | MOTIF_MINIMIZE | MOTIF_MAXIMIZE | MOTIF_CLOSE
    check(functions == want, "%s tells the window manager it may be sized: functions %r" % (what, functions))
    check({"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "MINIMIZE"} <= actions,
          "the window manager offers to size %s: %r" % (what, sorted(actions)))
    check(minimum and (maximum is None or maximum > minimum), "%s has room to grow: %r, %r" % (what, minimum, maximum))


def drag_frame_corner(x, window, by):
    """A drag of the window manager's frame at the window's bottom right corner, outward by `by`."""
    gx, gy, gw, gh = x.geometry(window)
    _, right, _, bottom = x.frame_extents(window) or (0, 0, 0, 0)
    corner = (gx + gw + right - 1, gy + gh + bottom - 1)
    x.drag(corner[0], corner[1], corner[0] + by, corner[1] + by)
    # Out of the way, where no tool tip shows.
    x.move_mouse(0, 0)


def triangles(x, window, pointing):
    """The filled triangles (1, 3, 5 ... black pixels a row, on the face colour) pointing up or down
    in a window's picture: (apex x, apex y, depth) of each at least 2 rows deep."""
    gx, gy, w, h = x.geometry(window)
    data = x.pixels(gx, gy, w, h)
    stride = len(data) // h if h else 0

    def ink(px, py):
        if not (0 <= px < w and 0 <= py < h):
            return False
        o = py * stride + px * 4
        return data[o:o + 3] == b"\0\0\0"

    step = 1 if pointing == "up" else -1
    found = []
    for ay in range(h):
        for ax in range(w):
            if not ink(ax, ay) or ink(ax - 1, ay) or ink(ax + 1, ay) or ink(ax, ay - step):
                continue
            depth = 0
            while all(ink(ax + i, ay + step * depth) for i in range(-depth, depth + 1)) and \
                    not ink(ax - depth - 1, ay + step * depth) and not ink(ax + depth + 1, ay + step * depth):
                depth += 1
            if depth >= 2 and not ink(ax, ay + step * depth):
                found.append((ax, ay, depth))
    return found


def press_spin_arrow(args, x, search):
    """The box spin's arrows are whole triangles of one size; held down, the up arrow's button is
    drawn pressed (its arrow a pixel down and right), and the box steps."""
    ups = triangles(x, search, "up")
    check(len(ups) == 1, "the dialog shows one arrow pointing up, the box spin's: %r" % ups)
    ax, ay, depth = ups[0]
    downs = [t for t in triangles(x, search, "down") if t[0] == ax and 0 < t[1] - ay < 4 * depth + 8]
    check(downs and downs[0][2] == depth, "the spin's down arrow is as deep as its up arrow (%d): %r" % (depth, downs))
    check(depth >= 3, "the spin's arrows are %d rows deep, at least 3 in the dialog font" % depth)
    gx, gy, gw, gh = x.geometry(search)
    before = x.pixels(gx, gy, gw, gh)
    x.move_mouse(gx + ax, gy + ay + 1)
    x.xdo("mousedown", 1)
    pressed = wait_until(lambda: (ax + 1, ay + 1, depth) in triangles(x, search, "up"), 10)
    shot(args, x, "dialogs-1-search-spin-pressed")
    x.xdo("mouseup", 1)
    x.move_mouse(0, 0)
    check(pressed, "held down, the up button shows pressed: %r" % triangles(x, search, "up"))
    check(wait_until(lambda: (ax, ay, depth) in triangles(x, search, "up"), 10), "released, it shows raised again")
    check(x.pixels(gx, gy, gw, gh) != before, "the up arrow stepped the box")


def ellipses(get, x0, x1, y0, y1):
    """Where a text is cut short in the band: the x of each "..." (three one-pixel dots on one row,
    two to four pixels apart, in a colour other than the band's own)."""
    counts = {}
    for x in range(x0, x1):
        for y in range(y0, y1):
            counts[get(x, y)] = counts.get(get(x, y), 0) + 1
    background = max(counts, key=counts.get)
    inked = {}
    for x in range(x0, x1):
        ys = [y for y in range(y0, y1) if get(x, y) != background]
        if ys:
            inked[x] = ys
    clusters = []
    for x in sorted(inked):
        if clusters and x == clusters[-1][-1] + 1:
            clusters[-1].append(x)
        else:
            clusters.append([x])
    found = []
    for i in range(len(clusters) - 2):
        three = clusters[i:i + 3]
        if all(len(c) == 1 and len(inked[c[0]]) == 1 for c in three) and \
                len({inked[c[0]][0] for c in three}) == 1 and \
                all(2 <= three[k + 1][0] - three[k][0] <= 4 for k in range(2)):
            found.append(three[0][0])
    return found


def cut_in_list(x, window):
    """Texts the window's list cuts short: in its selected row and in its headings above it (the
    selected row is the band of the selection's dark blue)."""
    gx, gy, gw, gh = x.geometry(window)
    picture = x.pixels(gx, gy, gw, gh)

    def get(px, py):
        i = 4 * (py * gw + px)
        return picture[i:i + 3]

    blue = bytes((128, 0, 0))  # the selection's colour, as X gives it: blue, green, red
    band = [y for y in range(gh) if sum(1 for px in range(gw) if get(px, y) == blue) > 100]
    check(band, "the list shows its selected row")
    top, bottom = band[0], band[-1] + 1
    xs = [px for px in range(gw) if get(px, top + 2) == blue]
    # Inside the focus rectangle's dotted lines, and above the headings' lower edge.
    return {"the selected row": ellipses(get, xs[0], xs[-1] + 1, top + 2, bottom - 2),
            "the headings": ellipses(get, xs[0], xs[-1] + 1, top - 16, top - 2)}


def read_touch_panel(args, x, program):
    """Device, Read From Device: the touch panel of box 2, with its EEPROM."""
    search = dialog_by_menu(x, program, "Search-List devices", "d", "r")
    x.key("Home")  # the first device type: Touch Panel
    x.key("alt+n", "ctrl+a")
    x.type_text("2")
    x.wait_still(search)
    press_spin_arrow(args, x, search)
    x.key("alt+n", "ctrl+a")
    x.type_text("2")
    x.wait_still(search)
    # A dialog of one size: a drag at its frame's corner leaves its size.
    check_fixed_size(x, search, "Search-List devices")
    size = x.geometry(search)[2:]
    drag_frame_corner(x, search, 60)
    x.wait_still(search)
    check(x.geometry(search)[2:] == size, "a drag at the frame's corner leaves the dialog's size: %r" % (x.geometry(search),))
    x.activate(search)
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
    check_fixed_size(x, sheet, "LCD Settings")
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
    cut = {where: at for where, at in cut_in_list(x, sheet).items() if at}
    check(not cut, "the start page's list shows its page names and headings whole (cut at %r)" % cut)
    x.key("ctrl+Tab")
    x.wait_still(sheet)
    shot(args, x, "dialogs-8-lcd-display")
    x.key("Return")
    closes(x, program, sheet, "OK confirms the sheet")
    # The sheet left the panel's EEPROM selected: Flash, Save to device.
    confirm = dialog_by_menu(x, program, "Write EEPROM Image to Device", "l", "s")
    check_fixed_size(x, confirm, "Write EEPROM Image to Device")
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
    check_fixed_size(x, chooser, "New")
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
    check_fixed_size(x, play, "Play IR Codes")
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
    # The main frame has a sizing frame: the window manager may size it, and the same drag that
    # leaves a dialog's size grows it.
    check_resizable(x, program.window, "the main window")
    size = x.geometry(program.window)[2:]
    drag_frame_corner(x, program.window, 40)
    grown = wait_until(lambda: x.geometry(program.window)[2:] == (size[0] + 40, size[1] + 40), 10)
    check(grown, "a drag at the frame's corner grows the main window from %r: %r" % (size, x.geometry(program.window)))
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
