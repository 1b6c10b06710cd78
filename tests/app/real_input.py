#!/usr/bin/env python3
"""The real program under a virtual X display and a window manager, driven by
real key and mouse events (XTEST, through xdotool), as a person would use it.

    real_input.py --kestrune PATH --sim PATH --caption-window PATH [--sample-page PATH] CASE [--shots DIR]

Each CASE starts its own display. The program talks to the simulated network
behind the communications server, so no box interrupts unless a case asks
for one.
"""

import argparse
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import LineReader, XQuery, XSession, stop_process, wait_until  # noqa: E402

KEY = "HKEY_CURRENT_USER\\Software\\Orvelion\\Kestrune"
SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED = 1, 2, 3


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def write_profile(folder, sections):
    """A user.reg with the given {section: {name: value}} (ints are DWORDs, bytes binary values)."""
    lines = ["REGEDIT4", ""]
    for section, values in sections.items():
        lines.append("[%s\\%s]" % (KEY, section))
        for name, value in values.items():
            if isinstance(value, int):
                lines.append('"%s"=dword:%08x' % (name, value))
            elif isinstance(value, bytes):
                lines.append('"%s"=hex:%s' % (name, ",".join("%02x" % b for b in value)))
            else:
                lines.append('"%s"="%s"' % (name, value.replace("\\", "\\\\")))
        lines.append("")
    with open(os.path.join(folder, "user.reg"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def read_placement(folder):
    """showCmd and the normal rectangle of the main window's stored placement."""
    with open(os.path.join(folder, "user.reg"), encoding="latin-1") as f:
        text = f.read()
    m = re.search(r'"Window Position"=hex:((?:[0-9a-f]{2},?|\\\r?\n\s*)+)', text)
    check(m, "the main window's placement was saved")
    data = bytes(int(b, 16) for b in re.findall(r"[0-9a-f]{2}", m.group(1)))
    check(len(data) == 48, "the placement is the 48-byte record")
    show = struct.unpack_from("<I", data, 12)[0]
    rect = struct.unpack_from("<4i", data, 32)
    return show, rect


def grab(x, left, top, width, height):
    """The screen's pixels in a rectangle, rows of (r, g, b), read from the X server (Xlib through ctypes)."""
    import ctypes
    from xsession import _load_xlib
    xlib = _load_xlib()
    xlib.XGetPixel.restype = ctypes.c_ulong
    xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    display = xlib.XOpenDisplay(x.env["DISPLAY"].encode())
    check(display, "the X display opens for reading pixels")
    try:
        image = xlib.XGetImage(display, xlib.XDefaultRootWindow(display), left, top, width, height,
                               0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        check(image, "the screen's pixels are read")
        rows = []
        for y in range(height):
            row = []
            for x_ in range(width):
                v = xlib.XGetPixel(image, x_, y)
                row.append(((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF))
            rows.append(row)
        xlib.XDestroyImage(image)
        return rows
    finally:
        xlib.XCloseDisplay(display)


THUMB_FACE = b"\xc0\xc0\xc0"  # the face of a scroll bar's thumb


def thumb_in(x, where):
    """Where a scroll bar's thumb lies along a line of pixels across it (left, top, width, height, one of
    them 1), once they are still: the first and last pixel of its face, the longest run of the face's
    colour (the arrows' runs are shorter)."""
    line = x.wait_still(where)
    runs, first = [], None
    for i in range(len(line) // 4 + 1):
        face = i < len(line) // 4 and line[4 * i:4 * i + 3] == THUMB_FACE
        if face and first is None:
            first = i
        if not face and first is not None:
            runs.append((first, i - 1))
            first = None
    check(runs, "the scroll bar shows a thumb")
    return max(runs, key=lambda r: r[1] - r[0])


def colours(rows):
    """How many pixels of each colour."""
    counts = {}
    for row in rows:
        for p in row:
            counts[p] = counts.get(p, 0) + 1
    return counts


SPLASH_SIZE = (320, 150)  # the splash screen, a window without a frame


def splash_of(x, process):
    """The program's splash screen while it shows: a list of its window, empty once it has gone."""
    found = []
    for w in x.windows(pid=process.pid):
        try:
            if x.geometry(w)[2:] == SPLASH_SIZE:
                found.append(w)
        except KeyError:  # gone meanwhile
            pass
    return found


class Program:
    """The program on the session's display, with a fresh profile and the simulated network."""

    def __init__(self, x, args, profile=None, connection=0, env=None, arguments=(), config="config"):
        self.x = x
        self.args = args
        self.config = os.path.join(x.tmp, config)
        os.makedirs(self.config, exist_ok=True)
        self.socket = os.path.join(x.tmp, "server.sock")
        if connection in (0, 1) and not any(p.args[0] == args.sim for p in x.processes):
            sim = x.start_devices([args.sim, "--server", self.socket, "--quiet"], stdout=subprocess.PIPE)
            check(wait_until(lambda: os.path.exists(self.socket), 10), "the simulated network serves")
        sections = {"Options": {"Connection": connection, "LogFilePath": x.tmp}}
        for section, values in (profile or {}).items():
            sections.setdefault(section, {}).update(values)
        if profile is not False:
            write_profile(self.config, sections)
        e = {"KESTRUNE_CONFIG_DIR": self.config, "KESTRUNE_SERVER": self.socket, "HOME": x.tmp,
             "XDG_RUNTIME_DIR": x.tmp}
        e.update(env or {})
        self.process = x.start([args.kestrune, *arguments], env=e, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.window = x.wait_window(" - Kestrune$", 30, pid=self.process.pid)
        check(self.window, "the main window shows")
        # While the splash screen shows, the first key or click only makes it go: what a test sends
        # begins once it has gone by itself.
        check(wait_until(lambda: not splash_of(x, self.process), 30), "the splash screen goes")
        x.wait_still(self.window)

    def title(self):
        return self.x.name_of(self.window)

    def windows(self):
        return self.x.windows(pid=self.process.pid)

    def wait_title(self, pattern, timeout=10):
        return wait_until(lambda: re.search(pattern, self.title()), timeout)

    def wait_exit(self, timeout=15):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None


def shot(args, x, name):
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
        x.screenshot(os.path.join(args.shots, name + ".png"))


def open_menu(x, program, key, what=None):
    """Alt and the menu's mnemonic: the menu's window, once it is drawn (its loop then takes the keys)."""
    before = program.windows()
    x.key("alt+" + key)
    menu = new_window(x, program, before, 10)
    check(menu, what or "Alt+%s opens its menu" % key.upper())
    x.wait_still(menu)
    return menu


def file_stamp(path):
    """What a save changes: the file's inode (a save writes a new file over it), time and size."""
    st = os.stat(path)
    return st.st_ino, st.st_mtime_ns, st.st_size


def selected_at(x, program, point):
    """Whether the selection's dark blue shows around a point (from the frame's top left)."""
    gx, gy, _, _ = x.geometry(program.window)
    p = x.pixels(gx + point[0] - 30, gy + point[1] - 4, 60, 9)
    return any(p[i] > 100 and p[i + 1] < 80 and p[i + 2] < 80 for i in range(0, len(p), 4))


def ink_at(x, program, point):
    """Whether the frame shows anything dark around a point (from the frame's top left): a tree's row is there."""
    gx, gy, _, _ = x.geometry(program.window)
    picture = x.pixels(gx + point[0] - 30, gy + point[1] - 4, 60, 9)
    return any(b < 100 for b in picture[0::4])


def new_window(x, program, before, timeout=10, name=None):
    """A window of the program's that was not there before (with that title, if given)."""
    found = wait_until(lambda: [w for w in program.windows()
                                if w not in before and (name is None or x.name_of(w) == name)], timeout)
    return found[0] if found else None


def float_bar(x, program, grip, to, what):
    """A docked bar dragged by its gripper at a hand's pace, as XSession.drag moves, but with the button held
    until the bar floats: it floats while it is dragged, in a frame of its own, however late the program
    takes the moves. Let go, the frame stays where the drag ended: the frame, once still."""
    before = program.windows()
    x.move_mouse(*grip)
    x.xdo("mousedown", 1)
    try:
        time.sleep(0.05)
        for step in range(1, 9):
            x.move_mouse(grip[0] + (to[0] - grip[0]) * step // 8, grip[1] + (to[1] - grip[1]) * step // 8)
            time.sleep(0.06)
        floating = wait_until(lambda: [v for v in program.windows() if v not in before], 10)
    finally:
        x.xdo("mouseup", 1)
    check(floating, "%s floats in a window of its own while it is dragged" % what)
    check(x.wait_placed(floating[0]), "%s's frame keeps its place" % what)
    return floating[0]


def title_of_project(path):
    """The main window's title for a project: its file name, with or without the extension."""
    stem = re.escape(os.path.splitext(os.path.basename(path))[0])
    return r"^%s(\.qnp)? - Kestrune$" % stem


def save_as(x, program, path):
    """Ctrl+S on an untitled project: the Save As dialog takes the path typed into it."""
    before = program.windows()
    x.key("ctrl+s")
    dialog = new_window(x, program, before, name="Save As")
    check(dialog, "Ctrl+S opens the Save As dialog")
    # Typed as a person types: once the dialog shows it has the keyboard.
    check(wait_until(lambda: x.active_window() == dialog, 10), "the Save As dialog has the keyboard")
    x.type_text(path)
    x.key("Return")
    check(wait_until(lambda: os.path.exists(path), 10), "the project is saved as " + path)
    check(program.wait_title(title_of_project(path)), "the title names the saved project: %r" % program.title())


# ---- cases ----------------------------------------------------------------------------------------


def case_accelerators(args, x):
    program = Program(x, args)
    check(program.title().startswith("Untitled"), "a new project at the start")
    x.activate(program.window)
    # The view has the focus, not the frame: the keys must still reach the frame's table.
    project = os.path.join(x.tmp, "first.qnp")
    save_as(x, program, project)
    shot(args, x, "accelerators-saved")
    # After the start, New asks what to make; "New Project" is chosen already.
    before = program.windows()
    x.key("ctrl+n")
    chooser = new_window(x, program, before, name="New")
    check(chooser, "Ctrl+N opens the New dialog")
    x.key("Return")
    check(program.wait_title("^Untitled"), "Enter there starts a new project")
    before = program.windows()
    x.key("ctrl+o")
    dialog = new_window(x, program, before, name="Open")
    check(dialog, "Ctrl+O opens the Open dialog")
    shot(args, x, "accelerators-open")
    # The dialog is the window manager's: framed, transient for the frame, modal.
    check(x.frame_extents(dialog) not in (None, (0, 0, 0, 0)), "the dialog has the window manager's frame")
    props = subprocess.run(["xprop", "-id", dialog, "WM_TRANSIENT_FOR", "_NET_WM_STATE"], env=x.env,
                           capture_output=True, text=True).stdout
    check("window id # " in props and int(props.split("window id # ")[1].split()[0], 16) == int(program.window),
          "the dialog is transient for the main window: " + props)
    check("_NET_WM_STATE_MODAL" in props, "the dialog is modal: " + props)
    x.key("Escape")
    check(wait_until(lambda: dialog not in program.windows(), 10), "Escape closes the dialog")
    # Menu keys: Alt+F, and F10 with Down, open the menu; Escape closes it.
    for keys in (["alt+f"], ["F10", "Down"]):
        before = program.windows()
        x.key(*keys)
        menu = new_window(x, program, before, 10)
        check(menu, "%s opens the menu" % "+".join(keys))
        shot(args, x, "menu-" + keys[0].replace("+", "-"))
        x.key("Escape", "Escape")
        check(wait_until(lambda: menu not in program.windows(), 10), "Escape closes the menu")
    # Alt+F, then the mnemonic of an item: Open... through the keyboard alone.
    before = program.windows()
    open_menu(x, program, "f")
    x.key("o")
    dialog = wait_until(lambda: [w for w in program.windows() if w not in before and x.name_of(w) == "Open"], 10)
    check(dialog, "Alt+F, O chooses Open...")
    x.key("Escape")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def case_recent_files(args, x):
    # A first run saves a project; copies of it fill a longer list than the menu holds.
    program = Program(x, args)
    x.activate(program.window)
    first = os.path.join(x.tmp, "p1.qnp")
    save_as(x, program, first)
    stop_process(program.process)
    check(program.wait_exit() == 0, "the first run ends")
    paths = [first]
    for n in range(2, 7):
        path = os.path.join(x.tmp, "p%d.qnp" % n)
        with open(first, "rb") as src, open(path, "wb") as dst:
            dst.write(src.read())
        paths.append(path)
    recent = {"File%d" % (i + 1): p for i, p in enumerate(paths)}
    write_profile(program.config, {"Options": {"Connection": 0}, "Recent File List": recent})
    program = Program(x, args, profile=False)
    x.activate(program.window)
    before = program.windows()
    x.key("alt+f")
    menu = new_window(x, program, before, 10)
    check(menu, "Alt+F opens the File menu")
    x.wait_still(menu)
    shot(args, x, "recent-files-menu")
    # Every entry up to the list's size (four) has its numbered item.
    x.key("4")
    check(program.wait_title(title_of_project(paths[3])), "the fourth recent file opens from its item: %r" % program.title())
    before = program.windows()
    x.key("alt+f")
    menu = new_window(x, program, before, 10)
    check(menu, "Alt+F opens the File menu again")
    x.wait_still(menu)
    x.key("2")
    check(program.wait_title(title_of_project(paths[0])), "the item numbers follow the list's order: %r" % program.title())
    before = program.windows()
    x.key("alt+f")
    menu = new_window(x, program, before, 10)
    check(menu, "Alt+F opens the File menu a third time")
    x.wait_still(menu)
    x.key("5")
    # Nothing marks a key that does nothing: a while for a wrong item to run.
    time.sleep(0.5)
    check(menu in program.windows(), "no fifth item: the list holds four")
    x.key("Escape", "Escape")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def desktop_command(entry, path):
    """The command a file manager runs for a file, from a desktop entry's Exec: the entry's string escapes
    undone, then its quoting, then the field codes."""
    with open(entry, encoding="utf-8") as f:
        value = next(line[len("Exec="):] for line in f.read().splitlines() if line.startswith("Exec="))
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    value = re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), "\\" + m.group(1)), value)
    return [path if word == "%f" else word.replace("%%", "%") for word in shlex.split(value)]


def case_desktop_open(args, x):
    # A start registers the project type and this program with the desktop, in the user's data folder (the
    # session's, here).
    data = x.env["XDG_DATA_HOME"]
    entry = os.path.join(data, "applications", "kestrune.desktop")
    package = os.path.join(data, "mime", "packages", "kestrune.xml")
    program = Program(x, args)
    check(os.path.isfile(entry) and os.path.isfile(package), "the start registered the project type")
    with open(package, encoding="utf-8") as f:
        text = f.read()
    check('<glob pattern="*.qnp"/>' in text and "<comment>Kestrune Document</comment>" in text,
          "the MIME package names the projects' files: %r" % text)
    with open(entry, encoding="utf-8") as f:
        text = f.read()
    check("\nMimeType=application/x-kestrunedoct;\n" in text and "\nName=Kestrune\n" in text,
          "the desktop entry opens that type: %r" % text)
    command = desktop_command(entry, "FILE")
    check(command == [os.path.realpath(args.kestrune), "FILE"],
          "the entry runs this program with the file: %r" % command)
    if shutil.which("update-mime-database"):
        check(wait_until(lambda: os.path.exists(os.path.join(data, "mime", "mime.cache")), 30),
              "the desktop's MIME cache is refreshed")
    stamps = (file_stamp(entry), file_stamp(package))
    x.activate(program.window)
    saved = os.path.join(x.tmp, "saved.qnp")
    save_as(x, program, saved)
    check(program.wait_title(title_of_project(saved)), "the project is saved: %r" % program.title())
    stop_process(program.process)
    check(program.wait_exit() == 0, "the first run ends")
    # The project double-clicked where its folder has spaces, a percent sign and letters beyond ASCII: the
    # entry's command starts the program with it.
    folder = os.path.join(x.tmp, "B\u00fchne Ost 100%")
    os.makedirs(folder)
    path = os.path.join(folder, "S\u00e4le Foyer.qnp")
    shutil.copyfile(saved, path)
    command = desktop_command(entry, path)
    program = Program(x, args, profile=False, arguments=command[1:])
    check(program.wait_title(title_of_project(path)), "the double-clicked project opens: %r" % program.title())
    shot(args, x, "desktop-open")
    check((file_stamp(entry), file_stamp(package)) == stamps, "the second start leaves the registration as it was")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")

def case_window_manager(args, x):
    program = Program(x, args)
    w = program.window
    x.activate(w)
    extents = x.frame_extents(w)
    check(extents and extents[2] > 0, "the main window has the window manager's title bar: %r" % (extents,))
    shot(args, x, "wm-frame")
    # Dragging the title bar moves the window.
    gx, gy, gw, gh = x.geometry(w)
    x.drag(gx + gw // 2, gy - extents[2] // 2, gx + gw // 2 - 150, gy - extents[2] // 2 - 100)
    target = (gx - 150, gy - 100)
    moved = wait_until(lambda: abs(x.geometry(w)[0] - target[0]) <= 2 and abs(x.geometry(w)[1] - target[1]) <= 2, 10)
    check(moved, "the title bar drag moves the window: %r -> %r" % ((gx, gy), x.geometry(w)[:2]))
    moved_to = x.geometry(w)[:2]
    # The smallest size the frame allows keeps its menu and a strip of view.
    size = x.geometry(w)[2:]
    x.xdo("windowsize", w, 40, 30)
    check(wait_until(lambda: x.geometry(w)[2:] != size, 10), "the frame is made smaller")
    x.wait_placed(w)
    _, _, sw, sh = x.geometry(w)
    check(sw >= 120 and sh >= 60, "the frame is not shrunk below its minimum: %dx%d" % (sw, sh))
    shot(args, x, "wm-smallest")
    # Double-clicking the title bar maximises; the program hears it (its placement says so).
    gx, gy, gw, gh = x.geometry(w)
    x.move_mouse(gx + gw // 2, gy - extents[2] // 2)
    x.xdo("click", "--repeat", 2, "--delay", 80, 1)
    check(wait_until(lambda: x.geometry(w)[2] > 1200, 10), "a double click on the title bar maximises")
    shot(args, x, "wm-maximised")
    # The desktop's close (Alt+F4 to the window manager) ends the program as Exit does.
    x.key("alt+F4")
    check(program.wait_exit() == 0, "the window manager's close ends the program")
    show, rect = read_placement(program.config)
    check(show == SW_SHOWMAXIMIZED, "the program knew it was maximised (placement %d)" % show)
    check(abs(rect[0] - moved_to[0]) <= 2 and abs(rect[1] - moved_to[1]) <= 2,
          "the program knew where it was moved: %r, not %r" % (moved_to, rect[:2]))


def case_minimise(args, x):
    program = Program(x, args)
    w = program.window
    x.activate(w)
    x.xdo("windowminimize", "--sync", w)
    check(wait_until(lambda: w not in program.windows(), 10), "the window manager minimises the window")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")
    show, rect = read_placement(program.config)
    # A window left minimised is kept as a normal one: the next start shows it.
    check(show == SW_SHOWNORMAL, "the placement of a minimised window is kept as normal (placement %d)" % show)
    check(rect[2] > rect[0] and rect[3] > rect[1], "the normal rectangle is kept: %r" % (rect,))
    program = Program(x, args, profile=False)
    check(x.name_of(program.window), "the next start shows the window")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the second run ends")


def case_placement_not_shown(args, x):
    # A settings file damaged or edited by hand: a stored show command that would show no window.
    rect = (120, 90, 920, 690)
    for n, stored in enumerate((0, 6, 0xFFFFFFFF)):  # SW_HIDE, SW_MINIMIZE, no command at all
        value = struct.pack("<12I", 0, 44, 0, stored, *(v & 0xFFFFFFFF for v in (-1, -1, -1, -1) + rect))
        program = Program(x, args, profile={"Settings": {"Window Position": value}}, config="config-%d" % n)
        w = program.window
        check(x.wait_placed(w), "show command %d: the main window settles" % stored)
        state = net_wm_state(x, w)
        check("_NET_WM_STATE_HIDDEN" not in state, "show command %d: the window is not minimised: %r" % (stored, state))
        gx, gy, gw, gh = x.geometry(w)
        check((gw, gh) == (rect[2] - rect[0], rect[3] - rect[1]),
              "show command %d: the window has the stored size: %r" % (stored, (gx, gy, gw, gh)))
        check(x.wait_active(w), "show command %d: the window takes the keyboard" % stored)
        if n == 0:
            shot(args, x, "placement-not-shown")
        print("stored show command %d: a normal window shows" % stored)
        stop_process(program.process)
        check(program.wait_exit() == 0, "show command %d: the program ends" % stored)
        show, _ = read_placement(program.config)
        check(show == SW_SHOWNORMAL, "show command %d: the window is kept as a normal one (placement %d)" % (stored, show))


def case_own_caption(args, x):
    # A floating bar draws its own caption: its drag and its close box work with the real mouse.
    p = x.start([args.caption_window], stdout=subprocess.PIPE)
    reader = LineReader(p.stdout)

    def read_line(timeout=10):
        return reader.line(timeout)

    ready = read_line(10)
    check(ready and ready.startswith("ready"), "the window shows: %r" % ready)
    _, left, top = ready.split()
    left, top = int(left), int(top)
    w = x.wait_window("Floating bar", 30, pid=p.pid)
    check(w, "the floating window is on the screen")
    check(x.frame_extents(w) in (None, (0, 0, 0, 0)), "the window manager leaves its caption to it")
    shot(args, x, "caption-before")
    # The caption starts after a 3-pixel frame and is 15 pixels high; drag its middle.
    x.drag(left + 60, top + 10, left + 160, top + 70)
    seen = []
    while True:
        line = read_line(10)
        check(line is not None, "a move ends: %r" % seen)
        seen.append(line)
        if line.startswith("moved"):
            break
    check("syscommand f010" in seen, "the drag is the move command: %r" % seen)
    _, nx, ny = seen[-1].split()
    check((int(nx), int(ny)) == (left + 100, top + 60), "the window follows the mouse: %r" % seen[-1])
    gx, gy, _, _ = x.geometry(w)
    check((gx, gy) == (left + 100, top + 60), "on the screen too: %r" % ((gx, gy),))
    shot(args, x, "caption-moved")
    # Its close box: 240 wide, the box ends 2 pixels in from the 3-pixel frame.
    left, top = left + 100, top + 60
    x.click(left + 240 - 3 - 8, top + 3 + 7)
    seen = []
    while True:
        line = read_line(10)
        check(line is not None, "the close box closes: %r" % seen)
        seen.append(line)
        if line == "close":
            break
    check("syscommand f060" in seen, "the close box is the close command: %r" % seen)
    check(p.wait(10) == 0, "the window ends its program")


def boxes_of(x, program):
    return [v for v in program.windows() if v != program.window and x.name_of(v) == "Kestrune"]


def answer_boxes(args, x, program, names):
    """Each named problem comes in a box of its own, in order; Enter closes it."""
    for name in names:
        box = wait_until(lambda: boxes_of(x, program), 10)
        check(box, "a box reports the %s" % name)
        x.wait_still(box[0])
        shot(args, x, "start-message-" + name.replace(" ", "-"))
        x.activate(box[0])
        x.key("Return")
        check(wait_until(lambda: box[0] not in program.windows(), 10), "Enter closes the box")
    # Nothing marks a box that does not come: a while for a wrong one to show.
    time.sleep(1.0)
    check(not boxes_of(x, program), "no other box")


def case_start_messages(args, x):
    # A damaged settings file: reported once in a box, set aside, the program runs on.
    config = os.path.join(x.tmp, "config")
    os.makedirs(config)
    with open(os.path.join(config, "user.reg"), "w") as f:
        f.write("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\broken\r\n")
    program = Program(x, args, profile=False)
    answer_boxes(args, x, program, ["damaged settings"])
    check(os.path.exists(os.path.join(config, "user.reg.damaged")), "the damaged settings are kept aside")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")
    # A log folder that is a file and a serial port that does not exist.
    not_a_folder = os.path.join(x.tmp, "logs")
    with open(not_a_folder, "w") as f:
        f.write("a file, not a folder")
    profile = {"Options": {"SerialPort": 1, "LogToFile": 1, "LogFilePath": not_a_folder}}
    program = Program(x, args, profile=profile, connection=2,
                      env={"KESTRUNE_COM1": os.path.join(x.tmp, "no-such-port")})
    answer_boxes(args, x, program, ["log folder", "serial port"])
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")
    # The server link with no server there: the start and the packet sender both
    # try it, and one box says so.
    program = Program(x, args, connection=0, env={"KESTRUNE_SERVER": os.path.join(x.tmp, "no-server.sock")})
    answer_boxes(args, x, program, ["missing server"])
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def case_quit_in_modal_loop(args, x):
    # SIGTERM and SIGINT end the program even while a modal loop runs: a message box
    # (the missing port's), then the menu loop.
    for sig, loop in ((signal.SIGTERM, "box"), (signal.SIGINT, "box"), (signal.SIGTERM, "menu")):
        env = {"KESTRUNE_COM1": os.path.join(x.tmp, "no-such-port")} if loop == "box" else None
        program = Program(x, args, connection=2 if loop == "box" else 0, env=env)
        if loop == "box":
            box = wait_until(lambda: [v for v in program.windows() if v != program.window], 10)
            check(box, "the port's box is up")
        else:
            x.activate(program.window)
            before = program.windows()
            x.key("alt+f")
            check(new_window(x, program, before, 10), "the menu is open")
        program.process.send_signal(sig)
        status = program.wait_exit(10)
        check(status == 0, "%s in the %s's loop ends the program (status %r)" % (sig.name, loop, status))
        # It ended as Exit ends it: the layout was saved.
        read_placement(program.config)
        os.remove(os.path.join(program.config, "user.reg"))


def window_properties(x, window, *names):
    r = subprocess.run(["xprop", "-id", str(window)] + list(names), env=x.env, capture_output=True, text=True)
    return r.stdout


def case_menu_keys(args, x):
    """Alt alone and F10 light the first menu title and drop nothing; Down or Return then drops its
    menu, Escape closes it and leaves the title lit, and a second Escape leaves the menu bar. After
    Escape closed a menu that a click dropped, one click on another title drops that title's menu."""
    program = Program(x, args)
    x.activate(program.window)
    gx, gy, _, _ = x.geometry(program.window)
    title = (gx + 2, gy + 2, 34, 16)  # File, the first title of the bar at the top of the window
    rest = x.wait_still(title)
    check(rest, "the menu bar is drawn")

    def lit():
        return x.pixels(*title) != rest

    for lights, drops in (("alt", "Down"), ("F10", "Return")):
        before = program.windows()
        x.key(lights)
        check(wait_until(lit, 5), "%s lights the File title" % lights)
        # Nothing marks a menu that does not come: a while for a wrong one to show.
        time.sleep(0.5)
        dropped = [w for w in program.windows() if w not in before]
        check(not dropped, "%s alone drops no menu: %r" % (lights, dropped))
        shot(args, x, "menu-keys-lit-" + lights)
        x.key(drops)
        menu = new_window(x, program, before, 10)
        check(menu, "%s then %s drops the File menu" % (lights, drops))
        check(abs(x.geometry(menu)[0] - gx) < 20, "it is File's menu, below the first title: %r"
              % (x.geometry(menu),))
        x.wait_still(menu)
        shot(args, x, "menu-keys-dropped-" + lights)
        x.key("Escape")
        check(wait_until(lambda: menu not in program.windows(), 10), "Escape closes the menu")
        check(lit(), "the File title stays lit after Escape closed its menu")
        x.key("Escape")
        check(wait_until(lambda: not lit(), 10), "a second Escape leaves the menu bar")

    # A click drops File; Escape closes it; one click on Edit (the next title) drops Edit's menu.
    before = program.windows()
    x.click(gx + 15, gy + 10)
    menu = new_window(x, program, before, 10)
    check(menu, "a click on File drops its menu")
    x.wait_still(menu)
    x.key("Escape")
    check(wait_until(lambda: menu not in program.windows(), 10), "Escape closes the File menu")
    x.click(gx + 48, gy + 10)
    edit = new_window(x, program, before, 10)
    check(edit, "the first click on Edit after the Escape drops its menu")
    check(x.geometry(edit)[0] > x.geometry(program.window)[0] + 25, "it is Edit's menu, right of File's: %r"
          % (x.geometry(edit),))
    x.wait_still(edit)
    shot(args, x, "menu-keys-edit-after-escape")
    x.key("Escape", "Escape")
    check(wait_until(lambda: edit not in program.windows(), 10), "Escape closes the Edit menu")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def case_help_about(args, x):
    # The menu bar from the keyboard: Alt+H drops the Help menu (the last title,
    # right of File's), and About's mnemonic runs it.
    program = Program(x, args)
    x.activate(program.window)
    before = program.windows()
    x.key("alt+f")
    file_menu = new_window(x, program, before)
    check(file_menu, "Alt+F opens the File menu")
    file_x = x.geometry(file_menu)[0]
    # The popup shows before its loop takes keys: on a busy machine the keys
    # wait for the loop, and a key that came too early is sent again.
    x.wait_still(file_menu)
    x.key("Escape", "Escape")
    if not wait_until(lambda: file_menu not in program.windows(), 5):
        x.key("Escape")
    check(wait_until(lambda: file_menu not in program.windows(), 10), "Escape closes the menu")
    x.key("alt+h")
    help_menu = new_window(x, program, before)
    check(help_menu, "Alt+H opens a menu")
    check(x.geometry(help_menu)[0] > file_x, "it is the Help menu, right of File's: %r" % (x.geometry(help_menu),))
    shot(args, x, "help-menu")
    x.key("a")
    about = new_window(x, program, before, name="About Kestrune")
    check(about, "A runs About Kestrune...")
    check(help_menu not in program.windows(), "the menu closed")
    # A dialog for the window manager, never maximised; and one it minimises comes
    # straight back (the program's modal dialogs have no minimise box).
    props = window_properties(x, about, "_NET_WM_WINDOW_TYPE", "_NET_WM_ALLOWED_ACTIONS", "WM_TRANSIENT_FOR")
    check("_NET_WM_WINDOW_TYPE_DIALOG" in props, "About is a dialog: %s" % props)
    check("WM_TRANSIENT_FOR(WINDOW)" in props, "kept above the main window: %s" % props)
    check("MAXIMIZE" not in props, "About cannot be maximised: %s" % props)
    shot(args, x, "about")
    x.xdo("windowminimize", about)
    # It may come back before it is seen gone: a short look for it gone first.
    wait_until(lambda: about not in program.windows(), 1.0, 0.02)
    check(wait_until(lambda: about in program.windows(), 10), "a minimised About comes back")
    x.activate(about)
    x.key("Return")
    check(wait_until(lambda: about not in program.windows(), 10), "Enter closes About")
    # The first key after a modal window closed acts on the main window at once: Ctrl+S right after
    # Enter closed About asks where to save the new project; after Escape closed that question, again.
    for after in ("About", "Save As"):
        before = program.windows()
        x.key("ctrl+s")
        dialog = new_window(x, program, before, name="Save As")
        check(dialog, "Ctrl+S right after %s closed opens the Save As dialog" % after)
        check(wait_until(lambda: x.active_window() == dialog, 10), "the Save As dialog has the keyboard")
        x.key("Escape")
        check(wait_until(lambda: dialog not in program.windows(), 10), "Escape closes the Save As dialog")


# The toolbar rows under the menu (frame coordinates): "Main" in the first, "Panel" in the second.
MAIN_ROW = (19, 46)                   # top and bottom of the first row
MAIN_GRIPPER = (4, 30)
PANEL_GRIPPER = (4, 55)


def dark_pixels(rows):
    return [(x_, y) for y, row in enumerate(rows) for x_, p in enumerate(row) if max(p) < 60]


def toolbar_rows(x, program):
    """The docked toolbar rows under the menu, from their grippers' dotted lines down the frame's left
    edge: (top, bottom) of each line, frame coordinates."""
    gx, gy, _, _ = x.geometry(program.window)
    first = 15
    runs = []
    for y, row in enumerate(grab(x, gx + 4, gy + first, 1, 140)):
        p = row[0]
        if 120 < min(p) and max(p) < 180 and max(p) - min(p) < 24:  # a grey dot of a gripper
            if runs and first + y - runs[-1][1] <= 3:
                runs[-1][1] = first + y
            else:
                runs.append([first + y, first + y])
    return [tuple(r) for r in runs]


def chevron_at(x, program):
    """The middle of the chevron glyph at the end of the first toolbar row (screen), or None."""
    gx, gy, gw, _ = x.geometry(program.window)
    top, bottom = MAIN_ROW
    dark = dark_pixels(grab(x, gx + gw - 30, gy + top, 30, bottom - top))
    if not dark:
        return None
    return (gx + gw - 30 + sum(p[0] for p in dark) // len(dark), gy + top + sum(p[1] for p in dark) // len(dark))


FACE = (192, 192, 192)


def project_sash(x, program):
    """The screen column in the middle of the Project bar's sash (the 6 pixels of face between the
    tree and the view, half way down the frame), or None."""
    gx, gy, gw, gh = x.geometry(program.window)
    row = grab(x, gx + 100, gy + gh // 2, 240, 1)[0]
    for i in range(len(row) - 6):
        if all(p == FACE for p in row[i:i + 6]) and row[i - 1] != FACE and row[i + 6] != FACE:
            return gx + 100 + i + 3
    return None


def sash_band(args, x, program):
    """The Project bar's sash dragged towards the tree: the band shows what lies beneath it inverted
    (the white tree black, the caption's face dark), Escape leaves the bar as it was, and a release
    makes the bar narrower by as much as the band moved."""
    gx, gy, gw, gh = x.geometry(program.window)
    sash = project_sash(x, program)
    check(sash, "the Project bar's sash shows between the tree and the view")
    y, target = gy + gh // 2, sash - 60
    top, height = gy + 60, gh - 100
    column = lambda: [row[0] for row in grab(x, target, top, 1, height)]
    before = column()
    inverse = lambda p: (255 - p[0], 255 - p[1], 255 - p[2])

    def band():
        now = column()
        changed = [i for i, (a, b) in enumerate(zip(before, now)) if a != b]
        return now if len(changed) > 200 else None

    for release in ("Escape", "button"):
        # At a hand's pace, as XSession.drag moves, but the button is held until the band is seen.
        x.move_mouse(sash, y)
        time.sleep(0.1)
        x.xdo("mousedown", 1)
        time.sleep(0.05)
        for step in range(1, 7):
            x.move_mouse(sash - 10 * step, y)
            time.sleep(0.06)
        check(wait_until(lambda: x.mouse_location() == (target, y), 10), "the pointer is where the band goes")
        during = wait_until(band, 10)
        check(during, "the band shows where the sash is dragged")
        shot(args, x, "sash-band-%s" % release.lower())
        changed = [i for i, (a, b) in enumerate(zip(before, during)) if a != b]
        check(all(during[i] == inverse(before[i]) for i in changed),
              "every pixel of the band is the inverse of what lies beneath it")
        check(changed == list(range(changed[0], changed[-1] + 1)), "the band is one unbroken strip")
        check(len({before[i] for i in changed}) >= 2,
              "the band crosses more than one colour (the caption's face and the white tree): %r"
              % sorted({before[i] for i in changed}))
        if release == "Escape":
            x.xdo("key", "Escape")  # the button still held: no --clearmodifiers, which would let it go
            x.xdo("mouseup", 1)
            check(wait_until(lambda: column() == before, 10), "Escape takes the band away")
            check(project_sash(x, program) == sash, "after Escape the Project bar keeps its width")
        else:
            x.xdo("mouseup", 1)
            check(wait_until(lambda: project_sash(x, program) == target, 10),
                  "released, the sash stays where the band was: %r, not %r" % (project_sash(x, program), target))
    x.wait_still(program.window)
    shot(args, x, "sash-band-released")


def floating_caption(args, x, program):
    """"Panel", first in the first row, dragged out over the view floats in a frame of its own whose
    caption draws its title from one edge width in; a double click on that caption docks it again and
    leaves the main window the active one."""
    w = program.window
    x.activate(w)
    gx, gy, _, _ = x.geometry(w)
    before = program.windows()
    x.drag(gx + MAIN_GRIPPER[0], gy + MAIN_GRIPPER[1], gx + 300, gy + 250)
    floating = new_window(x, program, before)
    check(floating, "Panel floats in a frame of its own")
    x.wait_still(floating)
    fx, fy, fw, fh = x.geometry(floating)
    shot(args, x, "toolbar-chevron-7-floating")
    # The caption band starts 2 pixels down (SM_CYEDGE) and is 16 high; the title is centred in it,
    # so the band's top row shows only its colour. Its first ink lies 2 pixels in (SM_CXEDGE), or
    # one more where the first letter has a pixel of bearing.
    rows = grab(x, fx, fy, fw // 2, 18)
    band = rows[2][2]
    ink = [c for r in rows[3:17] for c in range(2, fw // 2) if r[c] != band]
    check(ink, "the floating caption shows its title")
    check(min(ink) in (2, 3), "the title begins one edge width in from the frame's left: column %d" % min(ink))
    # A double click on the title docks the bar where it was; the main window stays the active one.
    x.move_mouse(fx + 30, fy + 9)
    x.xdo("click", "--repeat", 2, "--delay", 80, 1)
    check(wait_until(lambda: floating not in program.windows(), 10), "a double click on the caption docks Panel again")
    check(wait_until(lambda: x.active_window() == w, 10), "the main window is the active one after the double click")
    x.wait_still(w)
    shot(args, x, "toolbar-chevron-8-docked-again")


def case_toolbar_chevron(args, x):
    program = Program(x, args)
    w = program.window
    # A press while the splash shows only takes the splash away, as a person who
    # pressed then would see: the drags begin once it has gone.
    check(wait_until(lambda: program.windows() == [w], 10), "the splash goes: %r" % program.windows())
    x.activate(w)
    x.wait_still(w)
    sash_band(args, x, program)
    # "Panel" dragged by its gripper into the first row, in front of "Main": the row
    # then holds both, and "Main" is its last bar.
    gx, gy, gw, _ = x.geometry(w)
    check(chevron_at(x, program) is None, "no chevron while every row has room")
    # The four bars in rows, each gripper as long as its bar is high. The user bar's text buttons keep
    # the image place above their texts: its row is taller than the image bars' by what its gripper
    # is longer, and its texts stand below an image's height from its top.
    rows = toolbar_rows(x, program)[:4]
    check(len(rows) == 4, "four toolbar rows: %r" % rows)
    lengths = [bottom - top for top, bottom in rows]
    check(lengths[0] == lengths[1] == lengths[3], "the image bars are equally high: %r" % rows)
    taller = (rows[3][0] - rows[2][0]) - (rows[1][0] - rows[0][0])
    check(taller > 0 and taller == lengths[2] - lengths[0],
          "the user bar's row is taller than an image bar's by its longer gripper: %r" % rows)
    texts = dark_pixels(grab(x, gx + 8, gy + rows[2][0], 280, rows[3][0] - rows[2][0]))
    check(texts, "the user bar shows its texts")
    text_top, text_bottom = min(p[1] for p in texts), max(p[1] for p in texts)
    check(text_top >= 15 and rows[2][0] + text_bottom < rows[3][0] - 2,
          "the user bar's texts stand below an image place in their row: rows %d..%d from the bar's "
          "gripper at %r" % (text_top, text_bottom, rows[2]))
    shot(args, x, "toolbar-chevron-0-rows")
    top, bottom = MAIN_ROW

    def main_beside_panel():
        # "Main"'s images now lie right of "Panel"'s, where the first row was empty.
        rows = grab(x, gx + 340, gy + top, 200, bottom - top)
        return sum(1 for row in rows for p in row if not is_plain(p)) > 50
    x.drag(gx + PANEL_GRIPPER[0], gy + PANEL_GRIPPER[1], gx + 1, gy + MAIN_GRIPPER[1], steps=16)
    check(wait_until(main_beside_panel, 10), "Panel and Main share the first row")
    shot(args, x, "toolbar-chevron-1-one-row")
    # The frame as narrow as it goes: "Main" no longer fits, and hides its last buttons
    # (Print and About) behind the chevron at the row's end.
    x.xdo("windowsize", w, 300, 400)
    check(wait_until(lambda: chevron_at(x, program), 10), "the chevron shows at the end of the row")
    x.wait_still(w)
    _, _, narrow, _ = x.geometry(w)
    shot(args, x, "toolbar-chevron-2-narrow")
    before = program.windows()

    def open_popup(what):
        x.activate(w)
        check(x.wait_active(w), "the main window has the keyboard")
        cx, cy = chevron_at(x, program)
        x.click(cx, cy + 4)
        found = new_window(x, program, before)
        check(found, "the chevron opens a popup (%s)" % what)
        x.wait_still(found)
        return found

    def closes(popup, what):
        check(wait_until(lambda: popup not in program.windows(), 10), "the popup closes " + what)
        check(wait_until(lambda: set(program.windows()) <= set(before), 10), "no window of the popup is left " + what)

    # The popup closes on Escape, on a click elsewhere in the window, and when
    # another program takes the focus, as a menu would.
    popup = open_popup("for Escape")
    x.key("Escape")
    closes(popup, "on Escape")

    def popups():
        """The popup's windows open now (its shadows left out)."""
        return [v for v in program.windows() if v not in before and x.name_of(v) != "Shadow"]

    def open_after(what, *clicks, late=False):
        """The input sent in one run, as fast as it comes, ends with a click on the chevron: once the program
        has taken it, a new popup of the chevron's is open, and only the one. Late, the program is held while
        the input is sent, as a busy one would be, and takes it all in at once. (The pause only makes the
        input come together; what is checked waits for the outcome.)"""
        gone = popups()
        if late:
            os.kill(program.process.pid, signal.SIGSTOP)
        try:
            x.xdo(*clicks)
            if late:
                time.sleep(0.3)
        finally:
            if late:
                os.kill(program.process.pid, signal.SIGCONT)

        def settled():
            shown = popups()
            if not shown or set(shown) & set(gone):
                return None
            return shown if x.wait_still(shown[0], 2) and popups() == shown else None
        shown = wait_until(settled, 10, 0.01)
        check(shown and len(shown) == 1, "the chevron's popup is open %s: %r" % (what, shown))
        return shown[0]

    # However soon a click on the chevron follows the Escape that closed its popup, it opens the popup again:
    # within a double click's time of the click that opened the popup, it is still a click of its own. So is
    # the second press of a double click on the chevron, which takes the activation from the popup the
    # first opened, and opens it anew.
    for n in range(2):
        open_after("after a click, Escape and a click (%d)" % n, "click", 1, "key", "Escape", "click", 1)
        popup = open_after("after Escape and a click (%d)" % n, "key", "Escape", "click", 1)
        shot(args, x, "toolbar-chevron-2-escape-click")
        x.key("Escape")
        closes(popup, "on Escape")
    # However late the program takes the clicks in (both at once, when it was busy), the second press acts on
    # the popup the first one opened.
    for late in (False, True):
        popup = open_after("after a double click%s" % (" taken in late" if late else ""),
                           "click", "--repeat", 2, "--delay", 80, 1, late=late)
        shot(args, x, "toolbar-chevron-2-double-click%s" % ("-late" if late else ""))
        x.key("Escape")
        closes(popup, "on Escape")
    popup = open_after("after a click, Escape and a click taken in late", "click", 1, "key", "Escape", "click", 1,
                       late=True)
    x.key("Escape")
    closes(popup, "on Escape")
    popup = open_popup("for a click elsewhere")
    x.click(gx + narrow - 40, gy + 300)
    closes(popup, "on a click elsewhere in the main window")
    other = x.start(["xmessage", "-name", "other", "another program"]) if shutil.which("xmessage") else None
    other_window = x.wait_window("other", 10) if other else None
    if other_window:
        popup = open_popup("for another program")
        x.activate(other_window)
        closes(popup, "when another program takes the focus")
        stop_process(other)
    # Its popup shows the hidden buttons; About's (the blue one) runs About.
    popup = open_popup("for About")
    px, py, pw, ph = x.geometry(popup)
    # (Its window may carry a shadow of a few pixels.)
    check(abs(px + pw - (gx + narrow)) <= 6 and abs(py - (gy + bottom)) <= 6,
          "the popup hangs below the chevron at the row's end: %r" % ((px, py, pw, ph),))
    def blue_of_about():
        return [(x_, y) for y, row in enumerate(grab(x, px, py, pw, ph)) for x_, p in enumerate(row)
                if p[2] > 120 and p[0] < 80 and p[1] < 120]
    # (On a busy machine the popup may be still a while before its buttons are drawn.)
    blue = wait_until(blue_of_about, 10)
    check(blue, "the popup shows About's button")
    shot(args, x, "toolbar-chevron-3-popup")
    x.click(px + sum(p[0] for p in blue) // len(blue), py + sum(p[1] for p in blue) // len(blue))
    about = new_window(x, program, before, name="About Kestrune")
    check(about, "About's button in the popup runs About Kestrune...")
    check(wait_until(lambda: popup not in program.windows(), 10), "the popup closed")
    shot(args, x, "toolbar-chevron-4-about")
    x.activate(about)
    x.key("Return")
    check(wait_until(lambda: about not in program.windows(), 10), "Enter closes About")
    # Wide again with the popup open: the popup goes, the buttons are back and the chevron is gone.
    popup = open_popup("before widening")
    shot(args, x, "toolbar-chevron-5-open-narrow")
    x.xdo("windowsize", w, 760, 400)
    closes(popup, "when the window is widened")
    check(wait_until(lambda: chevron_at(x, program) is None, 10), "widened, the row shows every button again")
    gx, gy, gw, _ = x.geometry(w)
    about_image = [p for row in grab(x, gx, gy + top, gw, bottom - top) for p in row
                   if p[2] > 120 and p[0] < 80 and p[1] < 120]
    check(about_image, "About's button is back in the row")
    shot(args, x, "toolbar-chevron-6-wide")
    floating_caption(args, x, program)
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def read_dword(folder, section, name):
    """A DWORD value of the saved profile, or None."""
    with open(os.path.join(folder, "user.reg"), encoding="latin-1") as f:
        text = f.read()
    m = re.search(r"\[%s\\%s\]\r?\n((?:[^\[].*\r?\n)*)" % (re.escape(KEY), re.escape(section)), text)
    if not m:
        return None
    v = re.search(r'^"%s"=dword:([0-9a-f]{8})' % re.escape(name), m.group(1), re.M)
    return int(v.group(1), 16) if v else None


def open_options(x, program):
    """File, Options... through the keyboard: the sheet opens."""
    x.activate(program.window)
    before = program.windows()
    open_menu(x, program, "f")
    x.key("t")
    sheet = new_window(x, program, before, name="Options")
    check(sheet, "Alt+F, T opens the Options sheet")
    check(x.wait_active(sheet), "the Options sheet has the keyboard")
    x.wait_still(sheet)
    return sheet


def case_options_retries(args, x):
    program = Program(x, args)
    sheet = open_options(x, program)
    # Ctrl+Tab to the Timing page, Alt+R (the label's mnemonic) to the retry count, a new count, Enter.
    x.key("ctrl+Tab")
    x.wait_still(sheet)
    x.key("alt+r")
    x.key("ctrl+a")
    x.type_text("12")
    shot(args, x, "options-timing-typed")
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Enter confirms the sheet")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")
    check(read_dword(program.config, "Options", "Retries") == 12,
          "the retry count typed is in the profile: %r" % read_dword(program.config, "Options", "Retries"))
    check(read_dword(program.config, "Options", "RetryDelay") == 400, "the retry delay kept its default")


def selection_box(x, window):
    """The box (left, top, right, bottom, on the screen) of the selected text's dark blue in the window."""
    gx, gy, w, h = x.geometry(window)
    rows = grab(x, gx, gy, w, h)
    spots = [(i, y) for y, row in enumerate(rows) for i, (r, g, b) in enumerate(row) if b > 100 and g < 80 and r < 80]
    if not spots:
        return None
    xs, ys = [p[0] for p in spots], [p[1] for p in spots]
    return gx + min(xs), gy + min(ys), gx + max(xs), gy + max(ys)


def case_options_wheel(args, x):
    """The wheel over a spin box: on the Timing page, three notches up over the Retries spin's arrows and one
    down over its edit take the count from 6 to 8, a step a notch, as Enter keeps it."""
    program = Program(x, args)
    sheet = open_options(x, program)
    x.key("ctrl+Tab")
    x.wait_still(sheet)
    # Alt+R puts the keyboard on the count, Ctrl+A selects it: its blue shows where the edit is.
    x.key("alt+r", "ctrl+a")
    x.wait_still(sheet)
    found = selection_box(x, sheet)
    check(found, "the retry count is selected")
    left, top, right, bottom = found
    middle = (top + bottom) // 2
    # The spin sits at the edit's right end: the first pixel after the count that is not the edit's white.
    gx, _, w, _ = x.geometry(sheet)
    row = grab(x, right + 1, middle, gx + w - right - 1, 1)[0]
    edge = next((i for i, p in enumerate(row) if p != (255, 255, 255)), None)
    check(edge is not None and edge < 120, "the spin follows the edit: %r" % (row[:40],))
    x.move_mouse(right + 1 + edge + 5, middle)
    x.xdo("click", "--repeat", 3, "--delay", 50, 4)
    x.move_mouse((left + right) // 2, middle)
    x.xdo("click", 5)
    x.wait_still(sheet)
    shot(args, x, "options-timing-wheel")
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Enter confirms the sheet")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")
    check(read_dword(program.config, "Options", "Retries") == 8,
          "three notches up and one down took 6 to 8: %r" % read_dword(program.config, "Options", "Retries"))


def case_options_requester(args, x):
    """The Requester page's two-line check box, reached by Ctrl+Tab: its text lies wholly inside the dotted
    rectangle the keyboard's focus draws round it (the rectangle runs above and below the text, not through
    it), and the tick's box stands by its first line."""
    program = Program(x, args)
    sheet = open_options(x, program)
    x.key("ctrl+Tab", "ctrl+Tab")
    x.wait_still(sheet)
    shot(args, x, "options-requester-focused")
    gx, gy, w, h = x.geometry(sheet)
    # The page's upper part: the check box, apart from the tabs and the buttons below.
    top = 32
    focused = grab(x, gx, gy + top, w, h // 2 - top)
    # Shift+Tab takes the keyboard back to the tab strip: what changes in the page is the focus rectangle.
    x.key("shift+Tab")
    check(wait_until(lambda: grab(x, gx, gy + top, w, h // 2 - top) != focused, 10),
          "Shift+Tab takes the focus off the check box")
    x.wait_still(sheet)
    plain = grab(x, gx, gy + top, w, h // 2 - top)
    ring = [y for y, (a, b) in enumerate(zip(focused, plain)) if a != b]
    ink = [y for y, row in enumerate(plain) if any(max(p) < 80 for p in row[40:w - 20])]
    check(ring and ink, "the page shows the check box's text and its focus: %r %r" % (ring, ink))
    check(min(ring) < min(ink) and max(ink) < max(ring),
          "the text (rows %d to %d) lies inside its focus rectangle (rows %d to %d)"
          % (min(ink), max(ink), min(ring), max(ring)))
    x.key("Escape")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Escape closes the sheet")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def case_options_keys(args, x):
    """The Options sheet from the keyboard alone: Tab goes round the page's controls, OK, Cancel, Apply
    (while it is live) and the tab strip, Shift+Tab the other way; Right on the strip, Ctrl+Page Down,
    Ctrl+Page Up, Ctrl+Shift+Tab and Ctrl+Tab change pages; Space on Apply, and Alt+A, apply."""
    program = Program(x, args)
    sheet = open_options(x, program)  # General, the keyboard on its check box

    def stored(section, name, value, what):
        check(wait_until(lambda: read_dword(program.config, section, name) == value, 10),
              "%s: %s/%s is %r" % (what, section, name, read_dword(program.config, section, name)))
        check(sheet in program.windows(), "%s: the sheet stays open" % what)

    # Ctrl+Page Down: the Timing page, with the keyboard in Retry Delay.
    x.key("ctrl+Next")
    x.wait_still(sheet)
    x.key("ctrl+a")
    x.type_text("250")
    # Tab: Retries, OK, Cancel, then Apply, live now; Space presses it.
    x.key("Tab", "Tab", "Tab", "Tab")
    x.wait_still(sheet)
    shot(args, x, "options-keys-1-apply")
    x.key("space")
    stored("Options", "RetryDelay", 250, "Tab reaches Apply and Space on it applies")
    # Apply went grey and gave the keyboard to OK: Shift+Tab goes back to Retries; Alt+A applies.
    x.key("shift+Tab", "ctrl+a")
    x.type_text("7")
    x.key("alt+a")
    stored("Options", "Retries", 7, "Shift+Tab goes back from OK to Retries and Alt+A applies")
    # Tab past OK and Cancel (Apply is grey again) to the tab strip, whose Right shows Requester;
    # Tab goes on into that page, to its check box.
    x.key("Tab", "Tab", "Tab")
    x.wait_still(sheet)
    shot(args, x, "options-keys-2-tab-strip")
    x.key("Right")
    x.wait_still(sheet)
    shot(args, x, "options-keys-3-requester")
    x.key("Tab", "space", "alt+a")
    stored("Options", "OptReqestDeviceSettings", 0, "Right on the strip shows Requester, whose check box Tab reaches")
    # Ctrl+Page Up: Timing; Ctrl+Shift+Tab: General, its check box ticked; Ctrl+Tab: Timing again.
    x.key("ctrl+Prior", "ctrl+a")
    x.type_text("600")
    x.key("ctrl+shift+Tab", "space", "ctrl+Tab", "ctrl+a")
    x.type_text("650")
    x.wait_still(sheet)
    shot(args, x, "options-keys-4-timing")
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Return confirms the sheet")
    check(read_dword(program.config, "Options", "RetryDelay") == 650,
          "Ctrl+Page Up, Ctrl+Shift+Tab and Ctrl+Tab went from page to page: RetryDelay %r"
          % read_dword(program.config, "Options", "RetryDelay"))
    check(read_dword(program.config, "Options", "ReloadProjectOnStart") == 1,
          "Ctrl+Shift+Tab showed General with the keyboard on its check box")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def default_framed(x, window):
    """The push buttons in the window drawn with the default button's frame, as (left, top, width,
    height) on the screen: a black rectangle, its top and bottom edges black all along and its sides
    black all down (a plain button's face is black only along its bottom and right)."""
    gx, gy, gw, gh = x.geometry(window)
    rows = grab(x, gx, gy, gw, gh)
    black = (0, 0, 0)
    runs = {}
    for y, row in enumerate(rows):
        start = None
        for x_ in range(gw + 1):
            dark = x_ < gw and row[x_] == black
            if dark and start is None:
                start = x_
            elif not dark and start is not None:
                if x_ - start >= 12:
                    runs.setdefault((start, x_), []).append(y)
                start = None
    found = set()
    for (left, right), ys in runs.items():
        for top in ys:
            # The lowest black edge below (a raised face's own shadow lies just above the frame's).
            bottoms = [b for b in ys if 12 <= b - top <= 30 and
                       all(rows[y][left] == black and rows[y][right - 1] == black for y in range(top, b + 1))]
            # A face, not an edit's inside: within the frame the dialog's own grey, as beside it.
            middle = rows[(top + max(bottoms)) // 2] if bottoms else None
            if bottoms and middle[left + 3] in (middle[max(0, left - 3)], middle[min(gw - 1, right + 2)]):
                found.add((gx + left, gy + top, right - left, max(bottoms) - top + 1))
    return sorted(found)


def case_options_default_button(args, x):
    """In the Options sheet the push button that has the keyboard wears the default button's frame: the
    Connection page's "..." beside the log folder, then Apply; back in the folder's edit, OK wears it
    again. Return there presses OK."""
    program = Program(x, args)
    sheet = open_options(x, program)
    x.key("ctrl+Tab", "ctrl+Tab", "ctrl+Tab")
    x.wait_still(sheet)
    # Alt+P: the log folder's edit; a letter typed there makes Apply live.
    x.key("alt+p", "End")
    x.type_text("x")
    x.wait_still(sheet)
    shot(args, x, "options-default-1-edit")
    framed = default_framed(x, sheet)
    gx, gy, gw, gh = x.geometry(sheet)
    ok = (gx + gw - 7 - 3 * 75 - 2 * 6, gy + gh - 7 - 23, 75, 23)
    apply_ = (ok[0] + 2 * (75 + 6), ok[1], 75, 23)
    check(framed == [ok], "with the keyboard in the edit OK alone wears the frame at %r: %r" % (ok, framed))
    x.key("Tab")
    x.wait_still(sheet)
    shot(args, x, "options-default-2-browse")
    framed = default_framed(x, sheet)
    check(len(framed) == 1 and framed[0][2] < 40 and framed[0][1] < ok[1],
          "Tab to \"...\": the page's small button alone wears the frame: %r" % framed)
    x.key("Tab", "Tab", "Tab")
    x.wait_still(sheet)
    shot(args, x, "options-default-3-apply")
    framed = default_framed(x, sheet)
    check(framed == [apply_], "Tab past OK and Cancel to Apply: Apply alone wears the frame at %r: %r"
          % (apply_, framed))
    x.key("alt+p")
    x.wait_still(sheet)
    shot(args, x, "options-default-4-edit")
    framed = default_framed(x, sheet)
    check(framed == [ok], "back in the edit OK wears the frame again: %r" % framed)
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Return in the edit presses OK")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def case_hot_key(args, x):
    # The shortcut page shows with the developer switch; Text View gets Ctrl+Shift+F5.
    program = Program(x, args, profile={"Options": {"TBA": 0x10}})
    sheet = open_options(x, program)
    x.key("ctrl+shift+Tab")  # the last page: Shortcut Keys
    x.wait_still(sheet)
    # Alt+M to the list: Text View is its fifth row; Alt+N to the hot-key control.
    x.key("alt+m")
    x.key("Home", "Down", "Down", "Down", "Down")
    x.key("alt+n")
    x.xdo("key", "ctrl+shift+F5")
    x.wait_still(sheet)
    shot(args, x, "options-shortcut-typed")
    x.key("Tab", "space")  # Assign (Alt+A in the hot-key control is a combination, not a mnemonic)
    check(wait_until(lambda: read_dword(program.config, "Hotkeys", "ViewText") == (6 << 16) | 0x74, 10),
          "Assign stores Ctrl+Shift+F5 at once: %r" % read_dword(program.config, "Hotkeys", "ViewText"))
    x.key("Escape")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Escape closes the sheet")
    # Pressed while another window has the focus, the hot key reaches the main
    # frame, which switches the view mode; a confirmed sheet stores the mode.
    other = x.start(["xmessage", "-name", "other", "another program"]) if shutil.which("xmessage") else None
    if other:
        w = x.wait_window("other", 10)
        if w:
            x.activate(w)
    # The X server hands the hot key to the program before the keys that open the sheet.
    x.xdo("key", "ctrl+shift+F5")
    sheet = open_options(x, program)
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Enter confirms the sheet")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")
    check(read_dword(program.config, "View", "Index") == 2,
          "the hot key chose the text view: %r" % read_dword(program.config, "View", "Index"))


def case_splash(args, x):
    # The splash, 320 x 150 and without a frame, shows while the program starts and goes by itself.
    import threading
    seen = []
    stop = threading.Event()

    stacking = []
    client_sizes = {}

    def watch():
        # Asked in this process on a connection of its own: a tool started for
        # each question would, on a busy machine, see the splash once or not at all.
        q = XQuery(x.display)
        try:
            sizes = {}
            while not stop.is_set():
                for w in q.tree(depth=2):
                    if w not in sizes:
                        sizes[w] = q.size(w)
                    if sizes[w] == (320, 150) and q.viewable(w):
                        seen.append((time.monotonic(), str(w)))
                        # The window manager's stacking order, bottom first, while the splash shows.
                        clients = q.stacking()
                        for c in clients:
                            # The window manager lists the program's own windows, not its frames around them.
                            if c not in client_sizes:
                                size = q.size(c)
                                if size:
                                    client_sizes[c] = size
                        stacking.append(clients)
                time.sleep(0.005)
        finally:
            q.close()

    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        program = Program(x, args)
        # A busy machine starts the program late: wait for the splash to come
        # and go, up to a bound, rather than for a fixed time.
        deadline = time.monotonic() + 20.0
        while time.monotonic() < deadline:
            if seen and seen[0][1] not in x.windows() and time.monotonic() - seen[-1][0] > 0.3:
                break
            time.sleep(0.05)
    finally:
        stop.set()
        watcher.join()
    check(seen, "the splash showed at the start")
    splash = seen[0][1]
    check(splash not in x.windows(), "the splash went by itself")
    check(seen[-1][0] - seen[0][0] < 2.5, "it showed for about 750 ms: %.2f s" % (seen[-1][0] - seen[0][0]))
    # Owned by the frame, it stays above it until it goes, as on Windows.
    frame = int(program.window)
    shown = [c for c, size in client_sizes.items() if size == (320, 150) and c != frame]
    check(len(shown) == 1, "the splash is one window of its own: %r" % client_sizes)
    shown = shown[0]
    both = [order for order in stacking if frame in order and shown in order]
    check(both, "the splash and the frame were on the screen together: %r (splash %d, frame %d)"
          % (stacking, shown, frame))
    # The window manager stacks the frame on top as it maps it, and again as
    # it activates it, each time a moment before the program puts the splash
    # back above it: the splash is above the frame while it shows, but for
    # those moments. How long a moment lasts is the machine's load (on a busy
    # one, most of the splash's time), so what is checked is that the splash
    # comes back above the frame after each of those two restackings and
    # stays there: at most two runs of samples with the frame on top, and the
    # splash on top at the end.
    above = [order.index(shown) > order.index(frame) for order in both]
    under_runs = sum(1 for i, a in enumerate(above) if not a and (i == 0 or above[i - 1]))
    check(above[-1] and under_runs <= 2,
          "the splash stays above the frame: %s (splash %d, frame %d, stacking %r)"
          % ("".join("a" if a else "B" for a in above), shown, frame, both[:3]))
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


# ---- the main window against the simulated network on a pseudo-terminal ---------------------------


def bar_sections(folder):
    """The saved bar layout: {bar id: {entry: value}} from the "Control Bar State-BarN" sections."""
    with open(os.path.join(folder, "user.reg"), encoding="latin-1") as f:
        text = f.read()
    bars = {}
    for m in re.finditer(r"\[%s\\Control Bar State-Bar\d+\]\r?\n((?:[^\[\r\n].*\r?\n)*)" % re.escape(KEY), text):
        values = {k: int(v, 16) for k, v in re.findall(r'^"([^"]+)"=dword:([0-9a-f]{8})', m.group(1), re.M)}
        if "BarID" in values:
            bars[values["BarID"]] = values
    return bars


CONTROLS_BAR = 59398


def floats(folder, bar):
    """Whether the saved layout has the bar in a floating frame's dock bar."""
    return any(v.get("Floating") == 1 and bar in [v[k] for k in v if k.startswith("Bar#")]
               for v in bar_sections(folder).values())


class SerialNetwork:
    """The simulated devices on a pseudo-terminal, with every packet they hear
    (extra: more arguments for the simulator, such as its devices and files)."""

    def __init__(self, x, args, extra=None):
        self.process = x.start_devices([args.sim] + list(extra or []), stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        self.path = self.reader.line(10)
        check(self.path and self.path.startswith("/dev/"), "the simulated network has a pseudo-terminal: %r" % self.path)
        self.reader.line(5)  # the hint how to start Kestrune

    def heard(self, prefix, timeout=10):
        """Waits for a packet the network received whose bytes start with prefix (hex, spaced)."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            line = self.reader.line(max(0.1, end - time.monotonic()))
            if line and line.startswith("<- ") and line[3:].upper().startswith(prefix.upper()):
                return line
        return None

    def heard_containing(self, prefix, part, timeout=10):
        """Waits for a received packet that starts with prefix and holds part somewhere after it."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            line = self.heard(prefix, max(0.1, end - time.monotonic()))
            if line and part.upper() in line[3:].upper():
                return line
        return None


def serial_program(x, args, network, profile=None):
    """The program on the network's pseudo-terminal; profile=False keeps the saved settings."""
    if profile is False:
        return Program(x, args, profile=False, connection=2, env={"KESTRUNE_COM1": network.path})
    sections = {"Options": {"Connection": 2, "SerialPort": 1, "ReloadProjectOnStart": 1}}
    for section, values in (profile or {}).items():
        sections.setdefault(section, {}).update(values)
    return Program(x, args, profile=sections, connection=2, env={"KESTRUNE_COM1": network.path})


def main_window_step_1(args, x, network, profile=None):
    """A fresh profile with the serial connection: the splash goes and the frame shows its bars and panes."""
    program = serial_program(x, args, network, profile)
    check(network.heard("5C D6", 15), "the PC node signs on over the pseudo-terminal")
    check(wait_until(lambda: len(program.windows()) == 1, 10), "the splash goes: %r" % program.windows())
    _, _, w, h = x.geometry(program.window)
    check(w >= 400 and h >= 300, "the frame has room for its bars: %dx%d" % (w, h))
    shot(args, x, "main-window-1-started")
    return program


# Where things are in the frame, from its top left corner (the default
# layout: four toolbar rows, the Project bar on the left, the status bar).
TREE_AREA = (8, 150, 180, 250)        # left, top, width, height of the device tree
TREE_FIRST_ITEM = (85, 165)           # the label of the first root item
TREE_ICONS = (22, 16)                 # the column of the items' images: left, width
VIEW_AREA = (200, 150, 390, 300)      # the main view, without its scroll bar
USER_BUTTON_1 = (17, 93)              # "B 1" on the user toolbar



def frame_point(x, program, point):
    gx, gy, _, _ = x.geometry(program.window)
    return gx + point[0], gy + point[1]


def progress_bar(x, program):
    """A strip of the progress control in the right half of the status bar's message pane: the panes
    right of it have fixed widths, so it lies at a fixed distance from the frame's bottom right corner."""
    _, _, width, height = x.geometry(program.window)
    return (width - 408, height - 16, 164, 12)


def frame_pixels(x, program, area):
    gx, gy, _, _ = x.geometry(program.window)
    return grab(x, gx + area[0], gy + area[1], area[2], area[3])


def is_plain(p):
    """White, black or a grey: the tree's and the view's background, frames and text."""
    return max(p) - min(p) < 24


def tree_image_rows(x, program):
    """The number of tree items that show an image (devices and files; the placeholder has none)."""
    rows = frame_pixels(x, program, (TREE_AREA[0] + TREE_ICONS[0], TREE_AREA[1], TREE_ICONS[1], TREE_AREA[3]))
    coloured = [any(not is_plain(p) for p in row) for row in rows]
    items, previous = 0, False
    for c in coloured:
        if c and not previous:
            items += 1
        previous = c
    return items


def read_device(args, x, program, network, code, box, name):
    """Device, Read From Device...: the search dialog, the box typed, Enter; the device is asked for its directory."""
    x.activate(program.window)
    before = program.windows()
    open_menu(x, program, "d")
    x.key("r")
    dialog = new_window(x, program, before, name="Search-List devices")
    check(dialog, "Alt+D, R opens the search dialog")
    check(x.wait_active(dialog), "the search dialog has the keyboard")
    x.key("alt+n")  # "Box &Number"
    x.key("ctrl+a")
    x.type_text(str(box))
    shot(args, x, "main-window-2-" + name)
    x.key("Return")
    check(wait_until(lambda: dialog not in program.windows(), 10), "Enter closes the search dialog")
    check(network.heard_containing("AC 07 90", "%02X 00 %02X" % (code, box), 15),
          "the device %d box %d is asked for its directory" % (code, box))


def main_window_step_2(args, x, program, network):
    """The simulated devices appear in the device tree (by search, or by reading their directories)."""
    check(tree_image_rows(x, program) == 0, "the tree starts with its placeholder alone")
    read_device(args, x, program, network, 207, 2, "search-dialog")
    check(wait_until(lambda: tree_image_rows(x, program) >= 1, 15), "the touch panel shows in the tree")
    read_device(args, x, program, network, 207, 4, "second-search")
    check(wait_until(lambda: tree_image_rows(x, program) >= 2, 15),
          "the second touch panel shows in the tree: %d items" % tree_image_rows(x, program))
    x.wait_still(program.window)
    shot(args, x, "main-window-2-devices")
    return program


def view_ink(x, program):
    """How many pixels of the main view are not its white background."""
    return sum(1 for row in frame_pixels(x, program, VIEW_AREA) for p in row if p != (255, 255, 255))


def main_window_step_3(args, x, program, network):
    """A touch panel's page file read from the device: progress in the status bar, the page in tree and view."""
    x.activate(program.window)
    # The first panel's item, opened with the keyboard: its image, then the listed page.
    x.click(*frame_point(x, program, TREE_FIRST_ITEM))
    x.key("Right", "Down", "Down")
    page_row = (TREE_FIRST_ITEM[0], TREE_FIRST_ITEM[1] + 32)
    check(wait_until(lambda: selected_at(x, program, page_row), 10), "the panel's page is selected in the tree")
    x.wait_still(program.window)
    shot(args, x, "main-window-3-page-selected")
    unread = view_ink(x, program)
    # Flash, Read from device.
    open_menu(x, program, "l")
    x.key("r")
    check(network.heard_containing("AC", "50 41 47 45 30 30 30 31", 10), "the page file is asked of the panel")
    # The transfer's progress shows in the status bar: the bar in the message pane fills.
    check(wait_until(lambda: any(not is_plain(p) for row in frame_pixels(x, program, progress_bar(x, program)) for p in row),
                     15, step=0.1),
          "the progress bar in the status bar shows the read")
    shot(args, x, "main-window-3-progress")
    # When it is read the bar empties, the tree's item shows the page read and the view draws the page.
    check(wait_until(lambda: all(is_plain(p) for row in frame_pixels(x, program, progress_bar(x, program)) for p in row), 30),
          "the progress bar empties when the page is read")
    check(wait_until(lambda: view_ink(x, program) > unread + 2000, 10),
          "the main view draws the page: %d pixels of ink, %d before" % (view_ink(x, program), unread))
    shot(args, x, "main-window-3-page-read")
    return program


def main_window_step_4(args, x, program, network):
    """Save, quit and restart: the project reopens and the bar layout and placement are as left."""
    w = program.window
    x.activate(w)
    # The "Controls" toolbar (the fourth row under the menu) dragged by its gripper floats.
    gx, gy, _, _ = x.geometry(w)
    float_bar(x, program, (gx + 4, gy + 117), (gx + 420, gy + 273), "the Controls bar")
    shot(args, x, "main-window-4-controls-floating")
    project = os.path.join(x.tmp, "network.qnp")
    save_as(x, program, project)
    place = x.geometry(w)[:2]
    x.xdo("windowmove", "--sync", w, 60, 70)
    check(wait_until(lambda: x.geometry(w)[:2] != place, 10), "the window moves")
    x.wait_placed(w)
    moved = x.geometry(w)[:2]
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")
    check(floats(program.config, CONTROLS_BAR),
          "the floating Controls bar was saved floating: %r" % bar_sections(program.config))
    _, rect = read_placement(program.config)
    program = serial_program(x, args, network, profile=False)
    check(program.wait_title(title_of_project(project)), "the project reopens at the start: %r" % program.title())
    now = x.geometry(program.window)[:2]
    check(abs(now[0] - moved[0]) <= 2 and abs(now[1] - moved[1]) <= 2,
          "the window is where it was left: %r, not %r (saved %r)" % (moved, now, rect))
    shot(args, x, "main-window-4-restarted")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the second run ends")
    check(floats(program.config, CONTROLS_BAR), "the Controls bar came back floating (and was saved so again)")
    return serial_program(x, args, network, profile=False)


def main_window_step_5(args, x, program, network):
    """A user button sends its stored packet, which the simulated network hears."""
    x.activate(program.window)
    # Ctrl and a click on "B 1" open the button's editor, the "Action" sheet.
    bx, by = frame_point(x, program, USER_BUTTON_1)
    before = program.windows()
    x.move_mouse(bx, by)
    x.xdo("keydown", "ctrl")
    x.xdo("click", 1)
    x.xdo("keyup", "ctrl")
    sheet = new_window(x, program, before, name="Action")
    check(sheet, "Ctrl and a click on B 1 open its editor")
    check(x.wait_active(sheet), "the editor has the keyboard")
    # In decimal (Hex off), a byte of 300 has no room in the packet: Enter brings a box that refuses it, the
    # editor stays, and the packet typed again over the selected text is the one stored.
    x.key("alt+h")
    x.key("alt+p", "ctrl+a")
    x.type_text("92,72,0,3,144,300,0")
    before = program.windows()
    x.key("Return")
    box = wait_until(lambda: boxes_of(x, program), 10)
    check(box, "a byte of 300 is refused in a box: %r" % [x.name_of(w) for w in program.windows()])
    x.wait_still(box[0])
    shot(args, x, "main-window-5-byte-refused")
    x.key("Return")
    check(wait_until(lambda: box[0] not in program.windows(), 10), "Enter closes the box")
    check(sheet in program.windows() and x.wait_active(sheet), "the editor stays, with the keyboard")
    check(not [w for w in program.windows() if w not in before], "no other window came")
    # The packet typed in decimal: a Varnet1 message to area 5; Enter stores it.
    x.key("ctrl+a")
    x.type_text("28,5,10,2,0,0,255")
    shot(args, x, "main-window-5-action")
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Enter closes the editor")
    # A plain click sends it.
    x.click(bx, by)
    check(network.heard("1C 05 0A 02 00 00 FF", 10), "the network hears the button's packet")
    shot(args, x, "main-window-5-sent")
    # The button's packet belongs to the project: Ctrl+S keeps it, and the program ends without a question.
    project = os.path.join(x.tmp, "network.qnp")
    saved = file_stamp(project)
    x.activate(program.window)
    x.key("ctrl+s")
    check(wait_until(lambda: file_stamp(project) != saved, 10), "Ctrl+S saves the project with the button")
    with open(project, "rb") as f:
        kept = f.read()
    check(b"\x1c\x05\x0a\x02\x00\x00\xff" in kept and b"\x5c\x48\x00\x03\x90" not in kept,
          "the project keeps the packet typed, and nothing of the refused one")
    return program


def main_window_network(args, x):
    """Two touch panels (the first with a page file), the IR device and a dimmer, on a
    line slow enough that a page takes a moment to read."""
    check(args.sample_page, "a page file can be made (--sample-page)")
    page = os.path.join(x.tmp, "page.bin")
    check(subprocess.run([args.sample_page, "207", "2", page]).returncode == 0, "the sample page is written")
    return SerialNetwork(x, args, ["--device", "207:2", "--device", "207:4", "--device", "172:1", "--device", "112:3",
                                   "--file", "207:2:PAGE0001PAG_=" + page, "--baud", "9600"])


def case_main_window(args, x):
    network = main_window_network(args, x)
    # The search dialog offers the first panel; only directories are read, not EEPROM images.
    program = main_window_step_1(args, x, network, {"Loader": {"DeviceCode": 207, "Box": 2, "ReadEECfg": 0}})
    program = main_window_step_2(args, x, program, network)
    program = main_window_step_3(args, x, program, network)
    program = main_window_step_4(args, x, program, network)
    program = main_window_step_5(args, x, program, network)
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


# ---- what a person sees and does on a real display ----------------------------------------------


def net_wm_state(x, window):
    return window_properties(x, window, "_NET_WM_STATE")


def first_row_of_list(x, dialog):
    """The screen point in the first row of a Qt file dialog's list of files: below the list's header,
    found in the dialog's picture from the X server."""
    gx, gy, gw, gh = x.geometry(dialog)
    column = gw * 3 // 5
    rows = grab(x, gx + column, gy, 1, gh)
    for y in range(20, gh - 20):
        if rows[y][0] == (255, 255, 255) and rows[y - 1][0] != (255, 255, 255):
            return gx + column, gy + y + 8
    return None


def page_origin(x, program):
    """The top left corner of the page the main view shows (its red frame), on the screen."""
    gx, gy, gw, gh = x.geometry(program.window)
    area = (gw // 5, 120, 200, 160)  # the view's top left corner, where the page starts
    rows = grab(x, gx + area[0], gy + area[1], area[2], area[3])
    for y, row in enumerate(rows):
        for x_, p in enumerate(row):
            if p == (255, 0, 0):
                return gx + area[0] + x_, gy + area[1] + y
    return None


def label_pixels(x, button):
    """The dark pixels of a page button's label: inside the button, clear of the tracker on its edges."""
    left, top, width, height = button
    return sum(1 for row in grab(x, left + 8, top + 6, width - 16, height - 12) for p in row if max(p) < 100)


def case_display(args, x):
    check(args.project_tool, "a project can be made (--project-tool)")
    program = Program(x, args)
    w = program.window
    x.activate(w)
    # The first window is fitted to the screen (three quarters of it), not a fixed 640 x 480.
    _, _, width, height = x.geometry(w)
    check(width >= 1280 * 7 // 10 and height >= 1024 * 7 // 10 and width <= 1280 and height <= 1024,
          "the first window is fitted to the 1280 x 1024 screen: %dx%d" % (width, height))
    shot(args, x, "display-first-window")

    # A click on the main window while the About box is up leaves the keyboard with the box.
    before = program.windows()
    open_menu(x, program, "h")
    x.key("a")
    about = new_window(x, program, before, name="About Kestrune")
    check(about, "Alt+H, A opens the About box")
    gx, gy, gw, gh = x.geometry(w)
    x.click(gx + 60, gy + gh - 80)  # the device tree, beside the box
    check(wait_until(lambda: x.active_window() == about, 5), "the box keeps the activation after the click")
    x.key("Escape")
    check(wait_until(lambda: about not in program.windows(), 5), "Escape closes the box after a click on the main window")

    # Save As: a name typed into Qt's file dialog, which opens in the home folder.
    projects = os.path.join(x.tmp, "projects")
    os.makedirs(projects)
    before = program.windows()
    x.key("ctrl+s")
    dialog = new_window(x, program, before, name="Save As")
    check(dialog, "Ctrl+S opens the Save As dialog")
    props = window_properties(x, dialog, "WM_TRANSIENT_FOR", "_NET_WM_STATE")
    check("_NET_WM_STATE_MODAL" in props and "window id # " in props
          and int(props.split("window id # ")[1].split()[0], 16) == int(w),
          "the file dialog is modal to the main window: " + props)
    check(wait_until(lambda: x.active_window() == dialog, 10), "the Save As dialog has the keyboard")
    shot(args, x, "display-save-as")
    x.type_text("projects/saved")
    x.key("Return")
    saved = os.path.join(projects, "saved.qnp")
    check(wait_until(lambda: os.path.exists(saved), 10), "the project is saved with the default extension: %r"
          % os.listdir(projects))
    check(program.wait_title(title_of_project(saved)), "the title names the saved project: %r" % program.title())

    # Open: a file chosen in the dialog's list, which opens where the last project was saved.
    page = os.path.join(projects, "page.qnp")
    check(subprocess.run([args.project_tool, "page", page]).returncode == 0, "the page project is made")
    before = program.windows()
    x.key("ctrl+o")
    dialog = new_window(x, program, before, name="Open")
    check(dialog, "Ctrl+O opens the Open dialog")
    check(wait_until(lambda: x.active_window() == dialog, 10), "the Open dialog has the keyboard")
    shot(args, x, "display-open")
    row = wait_until(lambda: first_row_of_list(x, dialog), 5)
    check(row, "the dialog's list of files shows")
    x.move_mouse(*row)
    x.xdo("click", "--repeat", 2, "--delay", 80, 1)  # page.qnp comes before saved.qnp
    check(program.wait_title(title_of_project(page)), "the file chosen in the list opens: %r" % program.title())

    # The page in the main view: a click on its second button and Delete remove that button.
    check(wait_until(lambda: ink_at(x, program, (40, 165)), 10), "the tree shows the project's touch panel")
    x.click(gx + 12, gy + 165)   # the touch panel's expander
    check(wait_until(lambda: ink_at(x, program, (100, 180)), 10), "the expander shows the panel's page")
    x.click(gx + 100, gy + 180)  # its page
    origin = wait_until(lambda: page_origin(x, program), 5)
    check(origin, "the main view shows the page")
    button = (origin[0] + 121, origin[1] + 41, 80, 25)  # the second button, 100 pixels right of the first
    first = (button[0] - 100, button[1], 80, 25)
    ink = label_pixels(x, button)
    check(ink > 20, "the second button is drawn: %d pixels of its label" % ink)
    around = (button[0] - 6, button[1] - 6, button[2] + 12, button[3] + 12)
    unselected = x.pixels(*around)
    x.click(button[0] + 40, button[1] + 12)
    check(wait_until(lambda: x.pixels(*around) != unselected, 5), "the click selects the button (its tracker shows)")
    x.key("Delete")
    check(wait_until(lambda: label_pixels(x, button) == 0, 5), "Delete removes the clicked button from the view")
    check(label_pixels(x, first) > 20, "the first button stays")
    shot(args, x, "display-deleted")
    before_bytes = subprocess.run([args.project_tool, "dump", page, "207", "2", "PAGE0001PAG_"], capture_output=True,
                                  text=True).stdout
    mtime = os.path.getmtime(page)
    x.key("ctrl+s")
    check(wait_until(lambda: os.path.getmtime(page) != mtime, 10), "Ctrl+S saves the page project")
    after_bytes = subprocess.run([args.project_tool, "dump", page, "207", "2", "PAGE0001PAG_"], capture_output=True,
                                 text=True).stdout
    check(0 < len(after_bytes) < len(before_bytes), "the saved page has one widget less")

    # Maximised and ended, the window comes back maximised.
    ext = x.frame_extents(w)
    gx, gy, gw, gh = x.geometry(w)
    x.move_mouse(gx + gw // 2, gy - ext[2] // 2)
    x.xdo("click", "--repeat", 2, "--delay", 80, 1)
    check(wait_until(lambda: "MAXIMIZED_HORZ" in net_wm_state(x, w), 10), "a double click on the title maximises")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")
    program = Program(x, args, profile=False)
    check(wait_until(lambda: "MAXIMIZED_HORZ" in net_wm_state(x, program.window), 10),
          "the window comes back maximised: %s" % net_wm_state(x, program.window))
    shot(args, x, "display-maximised-again")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the second run ends")
def big_project(data_size):
    """A project of one touch panel holding one flash file of data_size random
    bytes, laid out from the project file's record tables."""
    def text(value):
        return bytes([len(value)]) + value.encode("ascii")
    out = text("Kestrune Project File v6") + struct.pack("<i", 6) + text("Number of devices=1") + struct.pack("<I", 1)
    out += text("Touch Panel") + text("Foyer") + struct.pack("<iii", 207, 2, 5)
    for _ in range(5):
        out += struct.pack("<6i", 0x0203, 1, 0, 0, 0, 0) + bytes(32) + struct.pack("<ii", 64, 64)
    out += struct.pack("<I", 0)  # no directory listing
    out += struct.pack("<I", 1) + struct.pack("<III", 12, 0, data_size) + b"BIGFILE_DAT_\0"
    out += os.urandom(data_size) + struct.pack("<iiI", 0, 0, 0)
    out += struct.pack("<I", 0) + struct.pack("<I", 0)  # no EEPROM images, no user buttons
    return out


def case_killed_save(args, x):
    """A save killed with SIGKILL while it writes leaves the project whole, and
    the next start that opens the project removes the killed save's temporary
    file, but not one that a running save still holds."""
    import fcntl
    project = os.path.join(x.tmp, "big.qnp")
    data = big_project(24 << 20)

    def temporaries():
        return sorted(n for n in os.listdir(x.tmp) if n.startswith("big.qnp.") and n.endswith(".kestrune-tmp"))

    killed = None
    for attempt in range(8):
        # A save that ended before the kill rewrote the project: each try
        # starts from the file as it was.
        with open(project, "wb") as f:
            f.write(data)
        program = Program(x, args, arguments=[project])
        check(program.wait_title(title_of_project(project), 30), "the project opens: %r" % program.title())
        x.activate(program.window)
        # The key goes in from another process while this one watches the
        # folder without pause: a save of the whole file takes milliseconds.
        inode = os.stat(project).st_ino
        typist = subprocess.Popen(["xdotool", "key", "--clearmodifiers", "ctrl+s"], env=x.env)
        seen = None
        end = time.monotonic() + 20
        while time.monotonic() < end:
            seen = temporaries()
            if seen or os.stat(project).st_ino != inode:
                break
        os.kill(program.process.pid, signal.SIGKILL)
        typist.wait()
        program.wait_exit()
        if seen and temporaries():
            killed = temporaries()
            break
    check(killed, "a save was killed while it wrote its temporary file")
    with open(project, "rb") as f:
        check(f.read() == data, "the killed save left the project file as it was")
    # Another program's save still running: its temporary is locked and stays.
    held = os.path.join(x.tmp, "big.qnp.Hold01.kestrune-tmp")
    holder = os.open(held, os.O_CREAT | os.O_WRONLY, 0o644)
    fcntl.flock(holder, fcntl.LOCK_EX)
    program = Program(x, args, arguments=[project])
    check(program.wait_title(title_of_project(project), 30), "the project opens after the kill")
    check(wait_until(lambda: temporaries() == ["big.qnp.Hold01.kestrune-tmp"], 10),
          "opening the project removed the killed save's temporary only: %r" % temporaries())
    shot(args, x, "killed-save-reopened")
    stop_process(program.process)
    check(program.wait_exit() is not None, "the program ends")
    os.close(holder)
    os.unlink(held)


# ---- saves that lose nothing --------------------------------------------------------------------

PANEL_ROW = (95, 165)  # the touch panel's row in the device tree (from the frame's top left)


def page_project(args, x, name):
    """A project of a touch panel (207, box 2) holding the page PAGE0001PAG_."""
    path = os.path.join(x.tmp, name)
    check(subprocess.run([args.project_tool, "page", path]).returncode == 0, "the page project is made")
    return path


def page_file(args, x, name):
    """A touch panel's page file on the PC, named as the panel names it."""
    folder = os.path.join(x.tmp, "pages")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    check(subprocess.run([args.sample_page, "207", "2", path]).returncode == 0, "the page file is written")
    return path


def project_holds(args, project, name):
    """Whether the saved project's touch panel holds the named file."""
    return subprocess.run([args.project_tool, "dump", project, "207", "2", name], capture_output=True).returncode == 0


def debug_program(x, args, project, config):
    """The program with the project, telling its messages on its error output (read with outcomes_input's Told)."""
    from outcomes_input import Told
    program = Program(x, args, arguments=[project], env={"KESTRUNE_DEBUG": "1"}, config=config)
    program.told = Told(program)
    check(program.wait_title(title_of_project(project), 30), "the project opens: %r" % program.title())
    return program


def import_page(args, x, program, page):
    """Flash > Import File... with the touch panel selected: the page typed into the Open dialog joins the project."""
    x.activate(program.window)
    # A click on the row that is selected already would begin editing its label.
    if not selected_at(x, program, PANEL_ROW):
        # The title names the project before the tree has drawn its rows: the click waits for the row.
        check(wait_until(lambda: ink_at(x, program, PANEL_ROW), 10), "the touch panel's row is drawn")
        # The window manager keeps a click now and then while it hands the keyboard over (the selection
        # then shows grey, the tree without the keyboard): the click is given again, as a hand would.
        for _ in range(3):
            x.click(*frame_point(x, program, PANEL_ROW))
            if wait_until(lambda: selected_at(x, program, PANEL_ROW), 5):
                break
        check(selected_at(x, program, PANEL_ROW), "the touch panel is selected")
    before = program.windows()
    open_menu(x, program, "l")
    x.key("i")
    dialog = new_window(x, program, before, 10, name="Open")
    check(dialog, "Flash > Import File... opens the Open dialog")
    check(x.wait_active(dialog), "the Open dialog has the keyboard")
    x.key("ctrl+a")
    x.type_text(page)
    x.key("Return")
    check(wait_until(lambda: dialog not in program.windows(), 10), "the Open dialog closes on Return")
    program.told.pump(0.3)
    check(not boxes_of(x, program), "the page is imported without a word: %r" % program.told.messages)


def said(program, pattern, since, timeout=10):
    """The message matching pattern that the program showed after its message number since."""
    def seen():
        program.told.pump(0.1)
        return next((m for m in program.told.messages[since:] if re.search(pattern, m)), None)
    found = wait_until(seen, timeout)
    check(found, "the message %r is shown: %r" % (pattern, program.told.messages[since:]))
    return found


def save_question(args, x, program, name):
    """Ctrl+S; the box it brings up, drawn, with its picture taken."""
    since = len(program.told.messages)
    x.activate(program.window)
    x.key("ctrl+s")
    box = wait_until(lambda: boxes_of(x, program), 10)
    check(box, "Ctrl+S asks before it saves")
    x.wait_still(box[0])
    shot(args, x, name)
    return box[0], since


def answer_box(x, program, box, key):
    x.activate(box)
    check(x.wait_active(box), "the box has the keyboard")
    x.key(key)
    check(wait_until(lambda: box not in program.windows(), 10), "the box closes on " + key)


def type_save_as(x, program, path):
    """The Save As dialog that comes up takes the typed path."""
    dialog = wait_until(lambda: [w for w in program.windows() if x.name_of(w) == "Save As"], 10)
    check(dialog, "the Save As dialog opens")
    check(x.wait_active(dialog[0]), "the Save As dialog has the keyboard")
    x.key("ctrl+a")
    x.type_text(path)
    x.key("Return")
    check(wait_until(lambda: os.path.exists(path), 10), "the project is saved as " + path)
    check(program.wait_title(title_of_project(path)), "the title names the new file: %r" % program.title())


def changed_text(project):
    return re.escape('"%s" has changed on disk since it was opened or last saved here' % project)


def case_read_only_save(args, x):
    """Save on a project file without write permission (CI runs as root, who could write it) says so and offers
    Save As; No leaves the file's bytes and inode as they were, Yes saves the project elsewhere."""
    project = page_project(args, x, "locked.qnp")
    os.chmod(project, 0o444)
    with open(project, "rb") as f:
        before = f.read()
    stamp = file_stamp(project)
    program = debug_program(x, args, project, "config")
    import_page(args, x, program, page_file(args, x, "PAGE0002PAG_"))
    box, since = save_question(args, x, program, "read-only-save-asked")
    said(program, re.escape('Cannot write "%s": the file is read-only. |  | Save it under another name?' % project),
         since)
    # Escape, and the window manager's close button, answer the box's No, as
    # a desktop's boxes do; so does No itself.
    for key, what in (("Escape", "Escape"), ("close", "The close button"), ("n", "No")):
        if key == "close":
            bx, by, bw, _ = x.geometry(box)
            extents = x.frame_extents(box) or (0, 0, 20, 0)
            x.click(bx + bw + extents[1] - 12, by - extents[2] // 2)
            check(wait_until(lambda: box not in program.windows(), 10), "the box closes on its close button")
        else:
            answer_box(x, program, box, key)
        program.told.pump(0.5)
        check(not boxes_of(x, program), "%s saves nothing and says nothing more" % what)
        with open(project, "rb") as f:
            check(f.read() == before, "the read-only project's bytes are as they were after %s" % what)
        check(file_stamp(project) == stamp, "the read-only project is the same file, untouched after %s" % what)
        if key != "n":
            box, since = save_question(args, x, program, "read-only-save-asked-after-" + key.lower())
    # Yes: Save As, and the project goes where the user says.
    box, since = save_question(args, x, program, "read-only-save-asked-again")
    answer_box(x, program, box, "y")
    copy = os.path.join(x.tmp, "unlocked.qnp")
    type_save_as(x, program, copy)
    check(project_holds(args, copy, "PAGE0002PAG_"), "the copy holds the imported page")
    check(file_stamp(project) == stamp, "the read-only project is still untouched")
    shot(args, x, "read-only-saved-elsewhere")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


def case_two_instances(args, x):
    """Two instances of the program open one project. The first imports a page and saves; the second's save
    asks before it replaces that: Cancel keeps the first's page, and only a forced Overwrite loses it; the first
    is then asked in turn, and Save As keeps its page in another file."""
    project = page_project(args, x, "shared.qnp")
    first = debug_program(x, args, project, "config-first")
    second = debug_program(x, args, project, "config-second")
    import_page(args, x, first, page_file(args, x, "PAGE0002PAG_"))
    stamp = file_stamp(project)
    x.activate(first.window)
    x.key("ctrl+s")
    check(wait_until(lambda: file_stamp(project) != stamp, 10), "the first instance saves at once")
    first.told.pump(0.3)
    check(not boxes_of(x, first), "the first instance's save asks nothing: %r" % first.told.messages)
    check(project_holds(args, project, "PAGE0002PAG_"), "the project holds the first instance's page")
    saved = file_stamp(project)

    import_page(args, x, second, page_file(args, x, "PAGE0003PAG_"))
    box, since = save_question(args, x, second, "two-instances-second-asked")
    said(second, changed_text(project), since)
    answer_box(x, second, box, "Escape")
    check(file_stamp(project) == saved, "Cancel leaves the first instance's save as it is")
    check(project_holds(args, project, "PAGE0002PAG_") and not project_holds(args, project, "PAGE0003PAG_"),
          "the project still holds the first instance's page, not the second's")

    box, since = save_question(args, x, second, "two-instances-second-asked-again")
    answer_box(x, second, box, "y")
    check(wait_until(lambda: file_stamp(project) != saved, 10), "Overwrite saves the second instance's project")
    check(project_holds(args, project, "PAGE0003PAG_") and not project_holds(args, project, "PAGE0002PAG_"),
          "a forced Overwrite, and only that, replaces the first instance's page")

    box, since = save_question(args, x, first, "two-instances-first-asked")
    said(first, changed_text(project), since)
    answer_box(x, first, box, "n")
    kept = os.path.join(x.tmp, "first.qnp")
    type_save_as(x, first, kept)
    check(project_holds(args, kept, "PAGE0002PAG_"), "Save As keeps the first instance's page in another file")
    check(project_holds(args, project, "PAGE0003PAG_"), "and leaves the shared project as the second saved it")
    for program in (first, second):
        stop_process(program.process)
        check(program.wait_exit() == 0, "the program ends")


def temporaries_of(path):
    folder, name = os.path.split(path)
    return [n for n in os.listdir(folder) if n.startswith(name + ".") and n.endswith(".kestrune-tmp")]


SAVE_BUTTON = (62, 32)  # the main toolbar's Save button (from the frame's top left)


def case_saves_at_once(args, x):
    """Two instances, side by side, save one project at the same moment, 50 times over: Ctrl+S in one and a
    click on the other's Save button, a few hundredths of a second apart. No save reports a failure, the file
    is always one save's whole project, and no temporary is left. The save that finds the other's asks first,
    and is told to overwrite."""
    project = os.path.join(x.tmp, "busy.qnp")
    with open(project, "wb") as f:
        f.write(big_project(8 << 20))
    programs = side_by_side(args, x, project)
    for program in programs:
        program.handled = 0  # messages looked at
    buttons = [frame_point(x, program, SAVE_BUTTON) for program in programs]
    check(buttons[0][0] + 100 < buttons[1][0], "the windows stand side by side: %r" % buttons)
    question = changed_text(project)
    asked = together = lost = 0
    first = None  # the bytes of the first save: every save of the same project writes them
    for round_ in range(50):
        if round_ == 1:
            with open(project, "rb") as f:
                first = f.read()
        stamp = file_stamp(project)
        # Ctrl+S in the first, and at once a quick click on the second's Save button, typed from another
        # process while this one watches the folder without pause: were both saves writing at once?
        x.activate(programs[0].window)
        check(x.wait_active(programs[0].window), "round %d: the first window has the keyboard" % round_)
        clicks = ["key", "ctrl+s", "mousemove", buttons[1][0], buttons[1][1], "mousedown", 1, "sleep", 0.04,
                  "mouseup", 1]
        clicker = subprocess.Popen(["xdotool"] + [str(c) for c in clicks], env=x.env)
        writers, watch = 0, time.monotonic() + 0.5
        while time.monotonic() < watch:
            writers = max(writers, len(temporaries_of(project)))
        clicker.wait()
        quiet_since = None
        end = time.monotonic() + 30
        retry = time.monotonic() + 3
        while time.monotonic() < end:
            if time.monotonic() > retry and file_stamp(project) == stamp and not any(boxes_of(x, p) for p in programs):
                # Both were lost on a busy machine (nothing saved, nothing asked): a person tries again.
                x.activate(programs[0].window)
                x.xdo(*clicks)
                lost += 1
                retry = time.monotonic() + 3
            busy = False
            for program in programs:
                program.told.pump(0.01)
                for box in boxes_of(x, program):
                    busy = True
                    said(program, ".", program.handled)
                    message = program.told.messages[program.handled]
                    check(re.search(question, message), "round %d: only the changed-on-disk question is asked, "
                          "not %r" % (round_, message))
                    program.handled += 1
                    asked += 1
                    x.wait_still(box)
                    answer_box(x, program, box, "y")
            writing = temporaries_of(project)
            writers = max(writers, len(writing))
            busy = busy or bool(writing) or file_stamp(project) == stamp
            if busy:
                quiet_since = None
            elif quiet_since is None:
                quiet_since = time.monotonic()
            elif time.monotonic() - quiet_since >= 0.3:
                break
        check(quiet_since is not None, "round %d: the saves end" % round_)
        together += writers > 1
    for program in programs:
        program.told.pump(0.3)
        failures = [m for m in program.told.messages if not re.search(question, m)]
        check(not failures, "no save failed: %r" % failures)
    with open(project, "rb") as f:
        check(f.read() == first, "the project is one save's whole project")
    check(project_holds(args, project, "BIGFILE_DAT_"), "the project opens, with its file")
    check(not temporaries_of(project), "no temporary is left: %r" % temporaries_of(project))
    # A key or a click may be lost on a busy machine; most must come through.
    check(asked >= 25, "the saves met: %d of them found the other's" % asked)
    print("note: %d of 100 saves found the other's and were told to overwrite; two temporaries were seen at once "
          "in %d of 50 rounds; both were lost and given again %d times" % (asked, together, lost))
    shot(args, x, "saves-at-once-done")
    for program in programs:
        stop_process(program.process)
        check(program.wait_exit() == 0, "the program ends")


def side_by_side(args, x, project):
    """Two instances with the project open, the first on the left, the second on the right."""
    programs = [debug_program(x, args, project, "config-%d" % n) for n in (1, 2)]
    for n, program in enumerate(programs):
        x.xdo("windowsize", program.window, 620, 700)
        x.xdo("windowmove", program.window, 10 + 640 * n, 40)
    for program in programs:
        check(x.wait_placed(program.window), "the window stays where it was put")
        x.wait_still(program.window)
    return programs


PANEL_EXPANDER = (12, 165)  # the touch panel row's [+] in the device tree (from the frame's top left)
BELOW_PANEL_ROW = (60, 185)  # where the panel's first file shows once the row is expanded
MAIN_BAR_GRIPPER = (4, 32)  # the main toolbar's gripper, where a press drags the bar
BARS = (0, 20, 320, 117)  # the docked toolbars (left, top, width, height, from the frame's top left)


def pressed_save_then(x, first, busy, then):
    """A click on the first's Save button and, right after, the given xdotool steps. Busy: the first
    program is stopped from the moment it has drawn the button pressed until a moment after the steps, as
    a loaded machine holds it, so that it sees the button let go only after them."""
    save = frame_point(x, first, SAVE_BUTTON)
    x.activate(first.window)
    check(x.wait_active(first.window), "the first window has the keyboard")
    if not busy:
        x.xdo("mousemove", save[0], save[1], "mousedown", 1, "sleep", 0.05, "mouseup", 1, "sleep", 0.05, *then)
        return
    x.move_mouse(*save)
    x.wait_still((save[0] - 12, save[1] - 12, 24, 24))
    up = x.pixels(save[0] - 12, save[1] - 12, 24, 24)
    x.xdo("mousedown", 1)
    check(wait_until(lambda: x.pixels(save[0] - 12, save[1] - 12, 24, 24) != up, 10),
          "the Save button is drawn pressed")
    os.kill(first.process.pid, signal.SIGSTOP)
    try:
        x.xdo("mouseup", 1, "sleep", 0.05, *then)
        time.sleep(0.3)
    finally:
        os.kill(first.process.pid, signal.SIGCONT)


def first_asks_and_keeps_its_bars(args, x, first, project, bars, shot_name):
    """The first instance's save asks before it overwrites the other's save, its box answers Escape (Cancel), and
    its bars are where they were: nothing else of the first took the click."""
    since = len(first.told.messages)
    box = wait_until(lambda: boxes_of(x, first), 10)
    check(box, "the Save button's save asks before it overwrites")
    said(first, changed_text(project), since)
    x.wait_still(box[0])
    shot(args, x, shot_name)
    stamp = file_stamp(project)
    answer_box(x, first, box[0], "Escape")
    check(file_stamp(project) == stamp, "Cancel saves nothing")
    check(first.windows() == [first.window], "no bar of the first floats: %r" % first.windows())
    gx, gy, _, _ = x.geometry(first.window)
    check(x.wait_still((gx + BARS[0], gy + BARS[1], BARS[2], BARS[3])) == bars, "the first's bars did not move")


def case_save_button_then_other(args, x):
    """Two instances side by side; the second saved the project since the first opened it. A click on the
    first's Save button and one on the second's device tree a twentieth of a second later, as a person clicks from
    one window to the next: the second's tree takes its click, and the first asks before it overwrites and answers
    the keys. Then the same with the first busy until after the second click (stopped while its button is let go
    and the other window is clicked): the click in the other program's window is still that program's."""
    project = page_project(args, x, "shared.qnp")
    first, second = side_by_side(args, x, project)
    stamp = file_stamp(project)
    x.activate(second.window)
    x.key("ctrl+s")
    check(wait_until(lambda: file_stamp(project) != stamp, 10), "the second instance saves")
    gx, gy, _, _ = x.geometry(first.window)
    bars = x.wait_still((gx + BARS[0], gy + BARS[1], BARS[2], BARS[3]))
    for busy, target, effect in ((False, PANEL_ROW, "selects its row"), (True, PANEL_EXPANDER, "opens its row")):
        point = frame_point(x, second, target)
        seen = (lambda: selected_at(x, second, PANEL_ROW)) if not busy else \
            (lambda: ink_at(x, second, BELOW_PANEL_ROW))
        check(not seen(), "before the click, the second's tree has not %s" % effect)
        pressed_save_then(x, first, busy, ["mousemove", point[0], point[1], "mousedown", 1, "sleep", 0.05,
                                           "mouseup", 1])
        check(wait_until(seen, 10), "the click on the second's tree %s%s" % (effect, " (the first busy)" * busy))
        first_asks_and_keeps_its_bars(args, x, first, project, bars,
                                      "save-button-then-other-asked" + "-busy" * busy)
    for program in (first, second):
        stop_process(program.process)
        check(program.wait_exit() == 0, "the program ends")


def case_save_button_then_own_bar(args, x):
    """The first instance is busy right after a click on its Save button, and meanwhile the user drags its main
    toolbar by the gripper: when the save then asks, the drag made before the box came up moves nothing, and the
    box answers the keys at once."""
    project = page_project(args, x, "shared.qnp")
    first, second = side_by_side(args, x, project)
    stamp = file_stamp(project)
    x.activate(second.window)
    x.key("ctrl+s")
    check(wait_until(lambda: file_stamp(project) != stamp, 10), "the second instance saves")
    gx, gy, _, _ = x.geometry(first.window)
    bars = x.wait_still((gx + BARS[0], gy + BARS[1], BARS[2], BARS[3]))
    grip = frame_point(x, first, MAIN_BAR_GRIPPER)
    drag = ["mousemove", grip[0], grip[1], "mousedown", 1]
    for step in range(1, 7):
        drag += ["sleep", 0.03, "mousemove", grip[0] + 20 * step, grip[1] + 40 * step]
    pressed_save_then(x, first, True, drag + ["sleep", 0.05, "mouseup", 1])
    first_asks_and_keeps_its_bars(args, x, first, project, bars, "save-button-then-own-bar-asked")
    for program in (first, second):
        stop_process(program.process)
        check(program.wait_exit() == 0, "the program ends")


def case_rewritten_in_place(args, x):
    """Another program rewrites the open project's file in place, and cuts it short: the project as it was
    read stays whole, and Save As writes its page byte for byte as it was read."""
    project = page_project(args, x, "rewritten.qnp")
    with open(project, "rb") as f:
        original = f.read()
    program = debug_program(x, args, project, "config")

    def mapped():
        with open("/proc/%d/maps" % program.process.pid) as maps:
            return project in maps.read()
    # The program reads the file where it lies, then makes the bytes its own.
    check(wait_until(lambda: not mapped(), 10), "the program no longer maps the project's file")
    with open(project, "r+b") as f:
        f.write(b"\xee" * len(original))
        f.flush()
        f.truncate(16)
    open_menu(x, program, "f")
    x.key("a")
    kept = os.path.join(x.tmp, "kept.qnp")
    type_save_as(x, program, kept)
    before = os.path.join(x.tmp, "before.qnp")
    with open(before, "wb") as f:
        f.write(original)

    def page_bytes(path):
        dump = subprocess.run([args.project_tool, "dump", path, "207", "2", "PAGE0001PAG_"], capture_output=True)
        return dump.stdout if dump.returncode == 0 else None
    check(page_bytes(before), "the project read holds the touch panel's page")
    check(page_bytes(kept) == page_bytes(before), "the saved project holds the page read, byte for byte")
    shot(args, x, "rewritten-in-place-saved")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")


CASES = {
    "killed-save": case_killed_save,
    "rewritten-in-place": case_rewritten_in_place,
    "read-only-save": case_read_only_save,
    "two-instances": case_two_instances,
    "saves-at-once": case_saves_at_once,
    "save-button-then-other": case_save_button_then_other,
    "save-button-then-own-bar": case_save_button_then_own_bar,
    "accelerators": case_accelerators,
    "recent-files": case_recent_files,
    "desktop-open": case_desktop_open,
    "window-manager": case_window_manager,
    "minimise": case_minimise,
    "placement-not-shown": case_placement_not_shown,
    "own-caption": case_own_caption,
    "start-messages": case_start_messages,
    "quit-in-modal-loop": case_quit_in_modal_loop,
    "help-about": case_help_about,
    "menu-keys": case_menu_keys,
    "toolbar-chevron": case_toolbar_chevron,
    "options-retries": case_options_retries,
    "options-wheel": case_options_wheel,
    "options-requester": case_options_requester,
    "options-keys": case_options_keys,
    "options-default-button": case_options_default_button,
    "hot-key": case_hot_key,
    "splash": case_splash,
    "main-window": case_main_window,
    "display": case_display,
}


def run_case(parser, cases):
    """Takes --shots and the case's name besides the parser's own arguments, and runs that case in an X
    session with a window manager: 0 when it held, 1 (with its picture) when it failed."""
    parser.add_argument("--shots")
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    return run_in_session(args, args.case, cases[args.case])


def run_one(parser, name, body):
    """The same for a script of one case, body(args, x), named name."""
    parser.add_argument("--shots")
    return run_in_session(parser.parse_args(), name, body)


def run_in_session(args, name, body):
    with XSession(window_manager=True) as x:
        try:
            body(args, x)
        except Failure as e:
            shot(args, x, "failed-" + name)
            print("FAILED %s: %s" % (name, e))
            return 1
    print("passed %s" % name)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--caption-window", required=True)
    parser.add_argument("--sample-page", help="writes a touch panel's page file (app_sample_page)")
    parser.add_argument("--project-tool", help="makes and reads projects (app_editors_project)")
    return run_case(parser, CASES)


if __name__ == "__main__":
    sys.exit(main())
