#!/usr/bin/env python3
"""The run command's simulated network with the real program, as a new user
meets it: one X session (Xvfb and openbox), real keys and mouse (xdotool),
scripts/run.sh started twice on the same fresh profile and state folder.

    run_network.py --repo SOURCE_DIR --kestrune PATH --sim PATH [--shots DIR]

First run (scripts/run.sh --fresh): the devices sign on as the program joins;
each is added with Device > New device, its "Load device on signon" taking
the device that scripts/run.sh --sign-on switches off and on; the touch panel's
files are loaded with Device > Load All Files from Device; its first page is
opened in the main view, a button's title is changed in its property sheet and
the page is written back with Flash > Save to device: the panel keeps it in the
state folder. The program is closed.
Second run (scripts/run.sh): the panel is added and loaded again; its first
page shows the changed title, and the project saved from it holds it.

The program's windows are waited for, and the devices' side is read from the
network's log ("sign-on 207:2", "207:2 read PAGE0001PAG_", ...) and state
folder; nothing sleeps for a fixed time. Pictures of the main window with the
devices and of the opened page go to DIR.
"""

import argparse
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_script import Failure, RunScript, check, fresh_env  # noqa: E402
from xsession import SKIP, XSession, wait_until  # noqa: E402

DEVICES = ["207:2", "243:5", "172:1", "72:3"]
PANEL = "207:2"
NEW_TITLE = "Sunset"
OLD_TITLE = "Evening"
# The Evening button's middle on the page: second of the preset buttons at (10, 42), 104 x 30, 36 apart.
EVENING = (62, 42 + 36 + 15)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """The X server's pixels, read straight from it (Xlib through ctypes)."""

    def __init__(self, display):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XGetImage.restype = ctypes.POINTER(XImage)
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.xlib.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.xlib.XOpenDisplay(display.encode())
        check(self.display, "the X display opens for reading pixels")

    def close(self):
        self.xlib.XCloseDisplay(self.display)

    def pixels(self, left, top, width, height):
        """The rows of the area, 4 bytes a pixel (blue, green, red, unused), as one bytes object."""
        image = self.xlib.XGetImage(self.display, self.xlib.XDefaultRootWindow(self.display), left, top, width,
                                    height, 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        check(image, "the screen's pixels are read")
        try:
            im = image.contents
            check(im.bits_per_pixel == 32, "a 32-bit screen")
            raw = ctypes.string_at(im.data, im.bytes_per_line * height)
            return b"".join(raw[y * im.bytes_per_line:y * im.bytes_per_line + 4 * width] for y in range(height))
        finally:
            self.xlib.XDestroyImage(image)

    def settled(self, area, timeout=10):
        """The area's pixels once two looks in a row find them the same (a window drawn to the end)."""
        last = [None]

        def same_again():
            now = self.pixels(*area)
            same = now == last[0]
            last[0] = now
            return now if same else None
        found = wait_until(same_again, timeout)
        check(found, "the window at %r is drawn" % (area,))
        return found

    def dark(self, left, top, width, height):
        """The set of points (relative to left, top) whose pixels are dark."""
        raw = self.pixels(left, top, width, height)
        return {(i // 4 % width, i // 4 // width) for i in range(0, len(raw), 4)
                if raw[i] < 64 and raw[i + 1] < 64 and raw[i + 2] < 64}


class Network:
    """The simulated network as run.sh keeps it: its state folder and its log."""

    def __init__(self, env):
        home = env["HOME"]
        self.state = os.path.join(home, ".local", "state", "kestrune", "network")
        self.log_path = os.path.join(self.state, "varnet-sim.log")

    def lines(self):
        try:
            with open(self.log_path) as f:
                return f.read().splitlines()
        except OSError:
            return []

    def wait_lines(self, wanted, message, timeout=30):
        """Waits until every wanted line is in the log (each as often as it is wanted)."""
        def done():
            have = self.lines()
            return all(have.count(w) >= wanted.count(w) for w in wanted)
        check(wait_until(done, timeout), "%s: %r" % (message, self.lines()[-12:]))

    def files(self, device):
        return sorted(os.listdir(os.path.join(self.state, device.replace(":", "-"), "files")))

    def file(self, device, name):
        try:
            with open(os.path.join(self.state, device.replace(":", "-"), "files", name), "rb") as f:
                return f.read()
        except OSError:
            return b""


T0 = time.monotonic()


def phase(text):
    print("%6.1f s  %s" % (time.monotonic() - T0, text))


def shot(args, x, name):
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
        x.screenshot(os.path.join(args.shots, name + ".png"))


def program_windows(x, run):
    pid = run.program()
    return x.windows(pid=pid) if pid else []


def new_window(x, run, before, name, timeout=10):
    found = wait_until(lambda: [w for w in program_windows(x, run) if w not in before and x.name_of(w) == name],
                       timeout)
    check(found, "%r opens: %r" % (name, [x.name_of(w) for w in program_windows(x, run)]))
    return found[0]


def closes(x, run, window, what, timeout=10):
    check(wait_until(lambda: window not in program_windows(x, run), timeout), what + " closes")


def menu(x, window, *keys):
    """A menu command by its mnemonics; the keys reach the menu's loop in the order they were typed."""
    x.activate(window)
    x.key("alt+" + keys[0], *keys[1:])


def sign_on(args, env, device):
    """scripts/run.sh --sign-on, as a second terminal would run it."""
    e = {k: v for k, v in os.environ.items() if not k.startswith("KESTRUNE_")}
    e.update(env)
    r = subprocess.run([os.path.join(args.repo, "scripts", "run.sh"), "--sign-on", device], env=e,
                       capture_output=True, text=True, timeout=30)
    check(r.returncode == 0 and device in r.stdout, "run.sh --sign-on %s: %r %r" % (device, r.stdout, r.stderr))


def add_device(args, x, run, screen, env, network, main, device):
    """Device > New device, the first row, and the device that signs on while the search dialog listens."""
    before = program_windows(x, run)
    menu(x, main, "d", "w")
    chooser = new_window(x, run, before, "New")
    x.key("Home", "Return")
    closes(x, run, chooser, "the New dialog")
    search = new_window(x, run, before, "Search-List devices")
    area = x.geometry(search)
    shown = screen.settled(area)
    signed = network.lines().count("sign-on " + device)
    sign_on(args, env, device)
    network.wait_lines(["sign-on " + device] * (signed + 1), "%s signs on" % device)
    # The dialog shows the device it heard: its code and box change on the screen.
    check(wait_until(lambda: screen.pixels(*area) != shown, 10), "the search dialog takes the sign-on of " + device)
    if device == DEVICES[0]:
        shot(args, x, "search-dialog-signed-on")
    x.activate(search)
    x.key("Return")
    closes(x, run, search, "the search dialog")


def focus_tree(x, main):
    """A click on the device tree's empty foot gives it the focus and leaves its selection."""
    gx, gy, _, _ = x.geometry(main)
    x.activate(main)
    # In one go: a move that waits for the pointer would wait for ever where it already is.
    x.xdo("mousemove", gx + 60, gy + 380, "click", 1)


def view_area(x, main):
    gx, gy, gw, gh = x.geometry(main)
    # The main view: right of the tree, below the bars, above the status bar.
    return (gx + 210, gy + 150, gw - 230, gh - 180)


def page_origin(screen, area):
    """The page's top left on the screen: the first dark point of its frame, once the page is drawn."""
    dark = screen.dark(*area)
    if len(dark) < 5000:  # the title band alone is some 9000 points
        return None
    top = min(y for _, y in dark)
    left = min(x_ for x_, y in dark if y == top)
    return (area[0] + left, area[1] + top)


def load_panel(x, run, screen, network, main):
    """Device > Load All Files from Device on the panel, then its first page in the main view."""
    # The panel is the first device of the project.
    focus_tree(x, main)
    x.key("Home")
    reads = ["%s read %s" % (PANEL, n) for n in network.files(PANEL)] + ["%s read directory" % PANEL,
                                                                          "%s read its EEPROM" % PANEL]
    already = network.lines()
    menu(x, main, "d", "l")
    wanted = [r for r in reads] + [r for r in already if r in reads]
    network.wait_lines(wanted, "the panel's files are read", 60)
    focus_tree(x, main)
    x.key("Home", "Right")
    x.type_text("PAGE0001")
    origin = wait_until(lambda: page_origin(screen, view_area(x, main)), 15)
    check(origin, "the first page shows in the main view")
    return origin


def read_page_back(x, run, screen, network, main):
    """Device > Read From Device... lists the panel's files; Flash > Read from device reads the first page."""
    focus_tree(x, main)
    x.key("Home")
    before = program_windows(x, run)
    images = network.lines().count("%s read its EEPROM" % PANEL)
    menu(x, main, "d", "r")
    search = new_window(x, run, before, "Search-List devices")
    x.key("Return")  # the selected panel, as the dialog is preset with it
    closes(x, run, search, "the search dialog")
    # The listing, then the EEPROM image: once the image is read the program has filed the listing.
    network.wait_lines(["%s read its EEPROM" % PANEL] * (images + 1), "the panel's files are listed")
    focus_tree(x, main)
    x.key("Home", "Right")
    # The listed page is in the tree before the program holds it: it is read on its own.
    x.type_text("PAGE0001")
    menu(x, main, "l", "r")
    network.wait_lines(["%s read PAGE0001PAG_" % PANEL], "the page is read from the panel")
    origin = wait_until(lambda: page_origin(screen, view_area(x, main)), 15)
    check(origin, "the page read back shows in the main view")


def close_program(x, run, main, save_box):
    before = program_windows(x, run)
    x.activate(main)
    x.key("alt+F4")
    if save_box:
        box = new_window(x, run, before, "Kestrune")
        x.activate(box)
        x.key("n")  # No: the project is not kept, the panel has the page
    status = run.wait_exit()
    check(status == 0, "closing the main window ends run.sh (status %r)" % status)


def first_run(args, x, screen, env, network):
    run = RunScript(x, args, env, ["--fresh"])
    try:
        main = run.main_window()
        # The network is switched on with the program: every device signs on as it joins.
        network.wait_lines(["sign-on " + d for d in DEVICES], "the devices sign on when the program joins")
        check(len(network.files(PANEL)) >= 15, "a fresh panel holds its pages, bitmaps, fonts and names")
        check(OLD_TITLE.encode() in network.file(PANEL, "PAGE0001PAG_"), "the fresh first page has its Evening button")
        phase("the devices signed on")
        for device in DEVICES:
            add_device(args, x, run, screen, env, network, main, device)
        shot(args, x, "main-window-devices")
        phase("the devices are added")
        origin = load_panel(x, run, screen, network, main)
        phase("the panel is loaded")
        shot(args, x, "page-opened")
        # The page editor: a double click on the Evening button opens its sheet.
        before = program_windows(x, run)
        x.xdo("mousemove", origin[0] + EVENING[0], origin[1] + EVENING[1], "click", "--repeat", 2, "--delay", 80, 1)
        sheet = new_window(x, run, before, "Button Properties")
        shot(args, x, "button-properties")
        # The title is selected in the General page's edit: typing replaces it.
        x.type_text(NEW_TITLE)
        x.key("Return")
        closes(x, run, sheet, "the sheet")
        shot(args, x, "page-changed")
        # Flash > Save to device, and Yes to overwrite the panel's page.
        before = program_windows(x, run)
        menu(x, main, "l", "s")
        box = new_window(x, run, before, "Kestrune")
        x.activate(box)
        x.key("Return")
        network.wait_lines(["%s wrote PAGE0001PAG_" % PANEL], "the page is written to the panel")
        phase("the page is written back")
        page = network.file(PANEL, "PAGE0001PAG_")
        check(NEW_TITLE.encode() in page and OLD_TITLE.encode() not in page,
              "the panel keeps the changed page in the state folder")
        close_program(x, run, main, True)
        check(not os.path.exists(os.path.join(network.state, "varnet-sim.pid")), "the network ends with the program")
    except Failure:
        shot(args, x, "failure")
        raise
    finally:
        run.stop()


def second_run(args, x, screen, env, network, project):
    run = RunScript(x, args, env)
    try:
        main = run.main_window()
        network.wait_lines(["sign-on " + d for d in DEVICES], "the devices sign on again")
        check(NEW_TITLE.encode() in network.file(PANEL, "PAGE0001PAG_"), "the panel still holds the changed page")
        add_device(args, x, run, screen, env, network, main, PANEL)
        phase("the panel is added again")
        read_page_back(x, run, screen, network, main)
        phase("the page is read back")
        shot(args, x, "page-read-back")
        # What the program read: the project saved now holds the changed page.
        before = program_windows(x, run)
        x.activate(main)
        x.key("ctrl+s")
        dialog = new_window(x, run, before, "Save As")
        x.type_text(project)
        x.key("Return")
        check(wait_until(lambda: os.path.exists(project), 10), "the project is saved")
        closes(x, run, dialog, "the Save As dialog")
        with open(project, "rb") as f:
            data = f.read()
        # The project holds the panel's page as the panel keeps it, the changed title in it.
        page = network.file(PANEL, "PAGE0001PAG_")
        check(NEW_TITLE.encode() in page and page in data, "the page read back from the panel has the changed title")
        close_program(x, run, main, False)
    except Failure:
        shot(args, x, "failure")
        raise
    finally:
        run.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--shots")
    args = parser.parse_args()
    started = os.path.join(args.repo, "build", "app", "kestrune")
    if not os.path.exists(started) or not os.path.samefile(started, args.kestrune):
        print("skipped: run.sh starts %s, this build is elsewhere (%s)" % (started, args.kestrune))
        return SKIP
    if not os.path.isdir(os.path.join(args.repo, "build", "tools", "varnet-sim", "content")):
        print("skipped: this build made no content for the simulated network")
        return SKIP
    with XSession(window_manager=True) as x:
        screen = Screen(x.display)
        env = fresh_env(x, "user")
        network = Network(env)
        t0 = time.monotonic()
        try:
            first_run(args, x, screen, env, network)
            print("first run: the devices signed on and were added, the page was changed and written (%.1f s)" %
                  (time.monotonic() - t0))
            t0 = time.monotonic()
            second_run(args, x, screen, env, network, os.path.join(x.tmp, "read-back.qnp"))
            print("second run: the panel gave back the changed page (%.1f s)" % (time.monotonic() - t0))
        except Failure as e:
            print("FAILED: %s" % e)
            print("network log: %r" % network.lines()[-20:])
            return 1
        finally:
            screen.close()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
