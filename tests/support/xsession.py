"""A virtual X display for tests of the real program driven by real input.

XSession starts Xvfb (and, when asked, a small window manager, openbox), runs
programs on it and sends them real key and mouse events through the XTEST
extension (keys and clicks through xdotool, pointer moves on the test's own
connection): what the program gets is what a person's keyboard and mouse would
give it. Tests skip (exit 77) when a tool is missing.
"""

import faulthandler
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib
import ctypes
import ctypes.util

SKIP = 77

# What a test says reaches its log line by line, so that a test stopped at its
# time limit shows how far it came.
sys.stdout.reconfigure(line_buffering=True)

# The longest any one xdotool run may take: none waits for the program longer than a moment, but one
# told to wait (--sync) for a change the window made and undid before it looked would wait for ever.
XDO_LIMIT = 60.0


def _watch_time_limit():
    """The test's time limit (KESTRUNE_TIME_LIMIT, seconds, which the build sets from the test's own): a
    while before it, whatever the test waits for, each thread's place is shown, the programs the test
    started are ended, and the test fails. Stopped at the limit instead, it would leave only silence."""
    try:
        limit = float(os.environ.get("KESTRUNE_TIME_LIMIT", ""))
    except ValueError:
        return
    if limit <= 0:
        return

    def expire():
        print("FAILED: still running after %d s (its time limit is %d s); where each thread was:"
              % (limit - margin, limit), flush=True)
        faulthandler.dump_traceback(file=sys.stdout, all_threads=True)
        sys.stdout.flush()
        # The main thread may be in the display's calls: the processes are ended, not the connection.
        for session in list(_SESSIONS):
            for p in session.processes + [getattr(session, "wm", None), getattr(session, "xvfb", None)]:
                if p and p.poll() is None:
                    p.kill()
            shutil.rmtree(session.tmp, ignore_errors=True)
        os._exit(1)

    margin = min(20.0, limit / 10)
    timer = threading.Timer(limit - margin, expire)
    timer.daemon = True
    timer.start()


_SESSIONS = set()
_watching = False


def need(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + " ".join(missing))
        sys.exit(SKIP)


def wait_until(predicate, timeout=10.0, step=0.05):
    """Polls predicate until it returns something true; returns that, or None at the time-out."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(step)


class XSession:
    def __init__(self, window_manager=True, size="1280x1024"):
        need("Xvfb", "xdotool", "xwininfo", "xprop")
        global _watching
        if not _watching:
            _watching = True
            _watch_time_limit()
        if window_manager:
            need("openbox")
        self.tmp = tempfile.mkdtemp(prefix="kestrune-x-")
        self.size = tuple(int(v) for v in size.split("x"))
        self.processes = []
        _SESSIONS.add(self)
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size + "x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        # A program that opens a modal window while it holds a lock ends at once, saying where.
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", KESTRUNE_LOCK_CHECK="abort")
        self.env.pop("WAYLAND_DISPLAY", None)
        # What a program registers with the desktop goes to the session's folder, never the user's home.
        self.env["XDG_DATA_HOME"] = os.path.join(self.tmp, "share")
        self.wm = None
        self._xlib = None
        self._xtst = None
        self._display = None
        self._lock = threading.RLock()
        self._atoms = {}
        if window_manager:
            # The manager is ready once it has claimed the screen. Started
            # beside many other sessions it can give up at once: it is
            # started again then.
            ok = False
            wm_log = os.path.join(self.tmp, "openbox.log")
            for _ in range(3):
                with open(wm_log, "ab") as log:
                    self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=log, stderr=log)
                ok = wait_until(lambda: self._root_property("_NET_SUPPORTING_WM_CHECK") is not None
                                or self.wm.poll() is not None, 30)
                if ok and self.wm.poll() is None:
                    break
                ok = False
                if self.wm.poll() is None:
                    self.wm.kill()
                self.wm.wait()
            if not ok:
                with open(wm_log, "rb") as log:
                    said = log.read()[-2000:].decode(errors="replace")
                self.close()
                raise RuntimeError("the window manager did not start: %s" % said)

    # ---- programs ----------------------------------------------------------------------

    def start(self, argv, env=None, **kwargs):
        e = dict(self.env)
        if env:
            e.update(env)
        p = subprocess.Popen(argv, env=e, **kwargs)
        self.processes.append(p)
        return p

    def start_devices(self, argv, **kwargs):
        """Starts the simulated devices. They stand in for devices with processors of their own, which a
        busy computer does not slow down: they run ahead of the machine's other work where the test may
        raise their priority (as root), so that on a loaded machine they still answer in a device's time."""
        p = self.start(argv, **kwargs)
        # Each thread has its own priority; threads started later take their starter's.
        try:
            threads = [int(t) for t in os.listdir("/proc/%d/task" % p.pid)]
        except OSError:
            threads = [p.pid]
        for thread in threads:
            try:
                os.setpriority(os.PRIO_PROCESS, thread, -10)
            except OSError:
                pass  # not allowed here (or gone): it runs as the rest does
        return p

    def close(self):
        _SESSIONS.discard(self)
        if self._display:
            self._xlib.XCloseDisplay(self._display)
            self._display = None
        for p in reversed(self.processes):
            if p.poll() is None:
                p.kill()
                p.wait()
        for p in (self.wm, self.xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- input and windows -------------------------------------------------------------

    def xdo(self, *args):
        argv = ["xdotool"] + [str(a) for a in args]
        try:
            r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=XDO_LIMIT)
        except subprocess.TimeoutExpired:
            raise RuntimeError("%s did not end in %d s" % (" ".join(argv), XDO_LIMIT)) from None
        return r.stdout.strip()

    # The questions the tests ask over and over while they wait (which windows
    # there are, their names, places and frames, the active window, the
    # pointer) are asked on the test's own connection: a tool started for
    # each cost tens of milliseconds of processor time, and a suite asks
    # thousands of them. They answer as xdotool's and xwininfo's would.

    def windows(self, name=None, pid=None, visible=True):
        """Windows whose title matches the pattern (a regular expression, case
        ignored; None or "" matches every window, named or not) and (given a
        pid) that belong to that process, in the order xdotool's search gives them."""
        pattern = re.compile(name, re.IGNORECASE) if name else None
        found = []
        with self._lock:
            self._connect()
            # The rarest property is asked first: each question is a round trip to the server.
            for window in self._all_windows():
                if pid is not None and self._cardinal(window, "_NET_WM_PID") != int(pid):
                    continue
                if pattern is not None and not pattern.search(self._name(window, searched=True)):
                    continue
                if visible and not self._viewable(window):
                    continue
                found.append(str(window))
        return found

    def wait_window(self, name, timeout=10.0, pid=None):
        found = wait_until(lambda: self.windows(name, pid), timeout)
        return found[0] if found else None

    def name_of(self, window):
        with self._lock:
            self._connect()
            return self._name(int(window))

    def geometry(self, window):
        """The window's own area on the screen, without the manager's frame: (x, y, width, height).
        KeyError when the window is gone."""
        with self._lock:
            self._connect()
            xlib, display = self._xlib, self._display
            a = _XWindowAttributes()
            if not xlib.XGetWindowAttributes(display, int(window), ctypes.byref(a)):
                raise KeyError(window)
            x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
            if not xlib.XTranslateCoordinates(display, int(window), xlib.XDefaultRootWindow(display),
                                              -a.border_width, -a.border_width, ctypes.byref(x), ctypes.byref(y),
                                              ctypes.byref(child)):
                raise KeyError(window)
            return (x.value, y.value, a.width, a.height)

    def frame_extents(self, window):
        """The window manager's frame widths (left, right, top, bottom), or None without a frame."""
        with self._lock:
            self._connect()
            values = self._property(int(window), "_NET_FRAME_EXTENTS")
        return tuple(values[:4]) if values and len(values) >= 4 else None

    def active_window(self):
        """The window the window manager made active, or "" when it tells none."""
        value = self._root_property("_NET_ACTIVE_WINDOW")
        return str(value[0]) if value else ""

    def activate(self, window):
        self.xdo("windowactivate", "--sync", window)

    def key(self, *keys, window=None):
        """Real key presses (XTEST) to whatever window has the focus."""
        for k in keys:
            self.xdo("key", "--clearmodifiers", k)
            time.sleep(0.05)  # a typist's pace between keys: no key's effect is waited for here

    def type_text(self, text):
        self.xdo("type", "--delay", "20", text)

    def mouse_location(self):
        with self._lock:
            self._connect()
            xlib, display = self._xlib, self._display
            root, child = ctypes.c_ulong(), ctypes.c_ulong()
            rx, ry, wx, wy, mask = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint()
            if not xlib.XQueryPointer(display, xlib.XDefaultRootWindow(display), ctypes.byref(root),
                                      ctypes.byref(child), ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(wx),
                                      ctypes.byref(wy), ctypes.byref(mask)):
                return None
            return (rx.value, ry.value)

    def move_mouse(self, x, y):
        """The pointer moved as a hand moves it (an XTEST motion). Once this returns the server has
        taken the move, so what any client sends next lands where the pointer went."""
        with self._lock:
            self._connect()
            self._xtst.XTestFakeMotionEvent(self._display, -1, int(x), int(y), 0)
            self._xlib.XSync(self._display, 0)

    def click(self, x, y, button=1):
        """Moves the pointer and clicks there, in one go (the server keeps the order)."""
        self.xdo("mousemove", x, y, "click", button)

    def drag(self, x0, y0, x1, y1, steps=8):
        self.move_mouse(x0, y0)
        self.xdo("mousedown", 1)
        # A hand's pace: motions that come at once are merged into one, and a drag
        # is told from a click by the motion seen after the press.
        time.sleep(0.05)
        for i in range(1, steps + 1):
            self.move_mouse(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
            time.sleep(0.06)
        self.xdo("mouseup", 1)

    def _connect(self):
        """The test's own connection to the display, opened on first use."""
        if self._display is None:
            self._xlib = _load_xlib()
            self._xtst = _load_xtst()
            # A window that goes between two questions is an error the default handler would exit on;
            # the question then answers as for a window that is not there.
            self._xlib.XSetErrorHandler(_IGNORE_X_ERRORS)
            self._display = self._xlib.XOpenDisplay(self.display.encode())
            if not self._display:
                raise RuntimeError("the X display does not open")

    def _all_windows(self):
        """The root, then every window below it: a window's children, siblings bottom first, then
        each child's own windows in turn."""
        xlib, display = self._xlib, self._display

        def below(window):
            root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p(), ctypes.c_uint()
            if not xlib.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)) or not children.value:
                return []
            ids = ctypes.cast(children, ctypes.POINTER(ctypes.c_ulong))[:count.value]
            xlib.XFree(children)
            order = list(ids)
            for child in ids:
                order += below(child)
            return order

        top = xlib.XDefaultRootWindow(display)
        return [top] + below(top)

    def _viewable(self, window):
        a = _XWindowAttributes()
        return bool(self._xlib.XGetWindowAttributes(self._display, window, ctypes.byref(a))) and a.map_state == 2

    def _property(self, window, name):
        """A window property's items (numbers for 32-bit ones, bytes for 8-bit ones), or None."""
        xlib, display = self._xlib, self._display
        atom = self._atoms.get(name)
        if not atom:
            atom = xlib.XInternAtom(display, name.encode(), 1)
            if not atom:
                return None
            self._atoms[name] = atom
        actual, fmt, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if xlib.XGetWindowProperty(display, window, atom, 0, 65536, 0, 0, ctypes.byref(actual),  # any type
                                   ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                   ctypes.byref(data)) != 0:
            return None
        try:
            if not actual.value or not data.value:
                return None
            if fmt.value == 32:
                return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value])
            if fmt.value == 8:
                return ctypes.string_at(data, count.value)
            return None
        finally:
            if data.value:
                xlib.XFree(data)

    def _cardinal(self, window, name):
        values = self._property(window, name)
        return values[0] if isinstance(values, list) and values else None

    def _name(self, window, searched=False):
        """The window's title: its UTF-8 name where it has one, else its name in Latin-1; "" without.
        A search looks at the Latin-1 name first, as xdotool's does: a window whose name there is
        empty (Qt's tooltips and menus) is not found by its UTF-8 one."""
        order = ("WM_NAME", "_NET_WM_NAME") if searched else ("_NET_WM_NAME", "WM_NAME")
        for name in order:
            value = self._property(window, name)
            if isinstance(value, bytes):
                return value.decode("utf-8" if name == "_NET_WM_NAME" else "latin-1", errors="replace")
        return ""

    def _root_property(self, name):
        with self._lock:
            self._connect()
            return self._property(self._xlib.XDefaultRootWindow(self._display), name)

    def pixels(self, left, top, width, height):
        """The screen's pixels in a rectangle as raw bytes (for comparing pictures), read from the X server."""
        with self._lock:
            return self._pixels(left, top, width, height)

    def _pixels(self, left, top, width, height):
        self._connect()
        # Only what lies on the screen: the server refuses a rectangle beyond it.
        right, bottom = min(int(left) + int(width), self.size[0]), min(int(top) + int(height), self.size[1])
        left, top = max(0, int(left)), max(0, int(top))
        if right <= left or bottom <= top:
            return b""
        xlib = self._xlib
        image = xlib.XGetImage(self._display, xlib.XDefaultRootWindow(self._display), left, top,
                               right - left, bottom - top, 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            return b""
        try:
            head = ctypes.cast(image, ctypes.POINTER(_XImageHead)).contents
            return ctypes.string_at(head.data, head.bytes_per_line * head.height)
        finally:
            xlib.XDestroyImage(image)

    def wait_still(self, area, timeout=10.0, quiet=0.15):
        """Waits until the rectangle (left, top, width, height) or window shows the same picture for a
        while: what was being drawn there is drawn. The picture, or None at the time-out."""
        end = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while True:
            try:
                rect = self.geometry(area) if isinstance(area, str) else area
                picture = self.pixels(*rect)
            except (KeyError, ValueError):  # the window went meanwhile
                picture = None
            now = time.monotonic()
            if picture != last:
                last, since = picture, now
            elif picture and now - since >= quiet:
                return picture
            if now >= end:
                return None
            time.sleep(0.03)

    def wait_placed(self, window, timeout=10.0, quiet=0.15):
        """Waits until the window keeps its place and size for a while (the window manager is done with it)."""
        end = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while True:
            where, now = self.geometry(window), time.monotonic()
            if where != last:
                last, since = where, now
            elif now - since >= quiet:
                return where
            if now >= end:
                return None
            time.sleep(0.03)

    def wait_active(self, window, timeout=10.0):
        """Waits until the window has the keyboard (the window manager made it the active window)."""
        return wait_until(lambda: self.active_window() == str(window), timeout)

    def screenshot(self, path):
        """A picture of the whole screen, read from the X server, written as a PNG file; False when it
        cannot be read. Read on the test's own connection: starting a picture tool for each one cost
        a third of a second of processor time, which a suite of many pictures pays on a small machine."""
        with self._lock:
            return self._screenshot(path)

    def _screenshot(self, path):
        self._connect()
        xlib = self._xlib
        image = xlib.XGetImage(self._display, xlib.XDefaultRootWindow(self._display), 0, 0,
                               self.size[0], self.size[1], 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            return False
        try:
            head = ctypes.cast(image, ctypes.POINTER(_XImageHead)).contents
            if head.bits_per_pixel != 32 or head.depth != 24 or head.byte_order != 0:  # LSBFirst BGRX only
                raise RuntimeError("the screen's pixels are not 24 bits in 32, least significant byte first")
            data = ctypes.string_at(head.data, head.bytes_per_line * head.height)
            width, height, stride = head.width, head.height, head.bytes_per_line
        finally:
            xlib.XDestroyImage(image)
        write_png(path, width, height, stride, data)
        return True


def write_png(path, width, height, stride, bgrx):
    """Writes pixels as X gives them (blue, green, red and a spare byte each, rows stride bytes apart)
    as an 8-bit RGB PNG file."""
    if stride != width * 4:
        bgrx = b"".join(bgrx[y * stride:y * stride + width * 4] for y in range(height))
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
    line, pixels = width * 3, memoryview(rgb)
    packer, packed = zlib.compressobj(1), []
    for y in range(height):
        packed.append(packer.compress(b"\0"))  # filter type 0: the row as it is
        packed.append(packer.compress(pixels[y * line:(y + 1) * line]))
    packed.append(packer.flush())

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", b"".join(packed)))
        f.write(chunk(b"IEND", b""))


def _rows_of(picture, width):
    stride = width * 4
    return [picture[i:i + stride] for i in range(0, len(picture), stride)]


def moved(before, after, width, most=200):
    """How far the picture moved (dx, dy): the content now at (x, y) was at (x + dx, y + dy)
    before. None when no shift up to most pixels down or up, or half the width sideways,
    explains the new picture."""
    a, b = _rows_of(after, width), _rows_of(before, width)
    height = len(a)
    for dy in range(0, most):
        if all(a[y] == b[y + dy] for y in range(height - dy)):
            if dy:
                return 0, dy
            break
    for dy in range(-most, 0):
        if all(a[y] == b[y + dy] for y in range(-dy, height)):
            return 0, dy
    for dx in range(-width // 2, width // 2):
        if dx == 0:
            continue
        lo, hi = max(0, -dx), min(width, width - dx)
        if all(a[y][4 * lo:4 * hi] == b[y][4 * (lo + dx):4 * (hi + dx)] for y in range(height)):
            return dx, 0
    return None


class _XImageHead(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to the ones read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


def _load_xlib():
    """Xlib, with the types of the functions the tests call."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.c_void_p
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                        ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_void_p)]
    xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p),
                                ctypes.POINTER(ctypes.c_uint)]
    xlib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
        [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
    xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong)] + [ctypes.POINTER(ctypes.c_int)] * 4 + \
        [ctypes.POINTER(ctypes.c_uint)]
    xlib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                           ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_ulong)]
    return xlib


# Errors the display reports about windows that went meanwhile: the call that asked fails instead.
_IGNORE_X_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


def _load_xtst():
    """The XTEST extension's calls, with their types: the input a person's mouse and keyboard give."""
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    return xtst


class XQuery:
    """Questions to the X server on a connection of the test's own, asked in this
    process: fast enough to sample the screen's state while a window comes and
    goes on a busy machine, where starting a tool for each question is not."""

    def __init__(self, display):
        x = _load_xlib()
        # A window that is gone between two questions is an error the default handler would exit on.
        x.XSetErrorHandler(_IGNORE_X_ERRORS)
        self.x = x
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("the X display does not open")
        self.root = x.XDefaultRootWindow(self.display)

    def close(self):
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None

    def stacking(self):
        """The window manager's client windows, bottom of the stack first."""
        atom = self.x.XInternAtom(self.display, b"_NET_CLIENT_LIST_STACKING", 0)
        kind, fmt, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.display, self.root, atom, 0, 4096, 0, 0, ctypes.byref(kind),
                                     ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return []
        values = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value]) if fmt.value == 32 else []
        self.x.XFree(data)
        return values

    def size(self, window):
        """A window's width and height, or None when it is gone."""
        root, px, py = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.x.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(px), ctypes.byref(py),
                                   ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
            return None
        return (w.value, h.value)

    def viewable(self, window):
        """Whether the window and all its ancestors are mapped."""
        a = _XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(a)):
            return False
        return a.map_state == 2  # IsViewable

    def tree(self, window=None, depth=2):
        """The windows below one (the root), down to the given depth."""
        found = []
        root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, window or self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return found
        ids = list(ctypes.cast(children, ctypes.POINTER(ctypes.c_ulong))[:count.value]) if children.value else []
        if children.value:
            self.x.XFree(children)
        for c in ids:
            found.append(c)
            if depth > 1:
                found += self.tree(c, depth - 1)
        return found


class LineReader:
    """Reads a child's output line by line with a time-out (the pipe is read
    directly: a buffered reader would hold lines that select() no longer sees)."""

    def __init__(self, pipe):
        self.fd = pipe.fileno()
        self.buffer = b""

    def line(self, timeout=5.0):
        end = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = end - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.fd, 4096)
            if not chunk:
                return None
            self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b"\n")
        return line.decode(errors="replace").strip()


def stop_process(p, sig=signal.SIGTERM, timeout=10.0):
    """Sends a signal and waits; returns the exit status, or None when it did not end."""
    if p.poll() is None:
        p.send_signal(sig)
    try:
        return p.wait(timeout)
    except subprocess.TimeoutExpired:
        return None
