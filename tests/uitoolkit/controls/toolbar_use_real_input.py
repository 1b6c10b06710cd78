#!/usr/bin/env python3
"""A customizable toolbar with two drop-down buttons used with the real mouse
and keyboard (XTEST, through xdotool) under a virtual X display and a window
manager, as a person would use it:

- the "Scenes" arrow drops its menu down; Down, Down and Enter run "Evening"
  once, and the button itself runs nothing;
- the "Colour" arrow drops the colour picker down, its top edge open into
  the button; Right, Right and Enter choose Yellow, which the button's
  colour bar then shows;
- Down from Yellow goes to "More Colors...", Enter opens the colour dialog
  "Colors" at its size; a double click on a hexagon of its honeycomb
  chooses that colour and closes it;
- a right click on the bar offers "Customize..." (Up, Enter); in the
  customise dialog Alt+T goes to the bar's buttons, Home takes the first and
  Alt+D moves it down; Escape closes the dialog; after Alt+F4 and a new start
  the bar has the same order;
- the bar dragged by its gripper to the end of its row, the pointer runs on
  over its buttons: while the mouse button is held, the button under the
  pointer is not drawn pressed;
- typing into the edit below the bar, then dragging the bar to the frame's
  left side and out to float: a key pressed while the bar is dragged does not
  reach the edit, and what is typed after each drag does.

    toolbar_use_real_input.py HOST [PICTURE-FOLDER]

With a picture folder, pictures of the screen with the menu, the picker and
the dialog open are written there.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xsession import LineReader, XSession, stop_process, wait_until  # noqa: E402

NEW, OPEN, SAVE, COLOUR, SCENES = 57600, 57601, 57603, 9710, 9711
MORNING, EVENING, NIGHT = 9720, 9721, 9722
LOADED = [NEW, OPEN, SAVE, 0, COLOUR, SCENES]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Host:
    def __init__(self, x, path, profile):
        self.x = x
        self.process = x.start([path, profile], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        self.order, self.buttons = [], {}
        # The chevron's middle while it shows, the chevron popup's buttons while it is open and the
        # colour picker's window while one is open.
        self.chevron, self.popup, self.picker = None, {}, None
        self.report = None  # the report being read
        self.lines = []
        check(self.reader.line(15) == "ready", "the host starts")
        check(self.read_report(10), "the host reports its bar")
        self.window = x.wait_window("^Toolbar Host$", 10, pid=self.process.pid)
        check(self.window, "the host's frame is on the screen")
        x.activate(self.window)
        time.sleep(0.3)

    def take(self, line):
        """Takes a line of a report in; True at its end, False for a line that is not a report's."""
        parts = line.split()
        if parts[0] == "order":
            self.report = {"order": [int(v) for v in parts[1:]], "buttons": {}, "chevron": None,
                           "popup": {}, "picker": None}
        elif self.report is None or parts[0] not in ("button", "chevron", "popup", "picker", "end"):
            return False
        elif parts[0] == "button":
            self.report["buttons"][int(parts[1])] = tuple(int(v) for v in parts[2:6])
        elif parts[0] == "popup":
            self.report["popup"][int(parts[1])] = tuple(int(v) for v in parts[2:6])
        elif parts[0] == "chevron":
            self.report["chevron"] = (int(parts[1]), int(parts[2]))
        elif parts[0] == "picker":
            self.report["picker"] = tuple(int(v) for v in parts[1:5])
        else:
            r, self.report = self.report, None
            self.order, self.buttons = r["order"], r["buttons"]
            self.chevron, self.popup, self.picker = r["chevron"], r["popup"], r["picker"]
            return True
        return None

    def read_report(self, timeout=5.0):
        """Reads up to the next report's "end"; True when one came. Other lines are kept."""
        end = time.monotonic() + timeout
        while True:
            line = self.reader.line(max(0.05, end - time.monotonic()))
            if line is None:
                return False
            taken = self.take(line)
            if taken:
                return True
            if taken is False:
                self.lines.append(line)

    def said(self, timeout):
        """Lines other than reports within the time given (the kept ones first); the reports met
        on the way are taken in."""
        end = time.monotonic() + timeout
        while True:
            line = self.reader.line(max(0.05, end - time.monotonic()))
            if line is None:
                break
            if self.take(line) is False:
                self.lines.append(line)
        lines, self.lines = self.lines, []
        return lines

    def reported(self, predicate, timeout=10.0):
        """Takes reports until one satisfies the predicate (given the host); False when none came in
        the time."""
        end = time.monotonic() + timeout
        while not predicate(self):
            if time.monotonic() > end or not self.read_report(max(0.05, end - time.monotonic())):
                return predicate(self)
        return True

    def arrow(self, command):
        """The middle of a drop-down button's arrow part."""
        left, top, right, bottom = self.buttons[command]
        return right - 5, (top + bottom) // 2

    def middle(self, command):
        left, top, right, bottom = self.buttons[command]
        return (left + right) // 2, (top + bottom) // 2

    def quit(self):
        self.x.activate(self.window)
        self.x.key("alt+F4")
        check("stored" in self.said(10), "the host stores its bar as it closes")
        check(stop_process(self.process, timeout=10) is not None, "the host ends")


def shoot(x, folder, name):
    if folder:
        x.screenshot(os.path.join(folder, name))


# The flat look's fill of a pressed button (as the screen's pixels give it: blue, green, red).
PRESSED_FILL = bytes([191, 127, 127])
SCENES_PURPLE = bytes([160, 0, 120])


def drag_past_the_row_end(x, host, folder):
    """The bar by its gripper along its row past the frame's right edge: the bar stops at the row's
    end and the pointer, the button still held, comes to lie over its last button, which must not
    look pressed meanwhile."""
    left, top, right, bottom = host.buttons[OPEN]
    grip = (min(l for l, _, _, _ in host.buttons.values()) - 5, (top + bottom) // 2)
    fx, fy, fw, fh = x.geometry(host.window)
    end = fx + fw - 20
    x.move_mouse(*grip)
    x.xdo("mousedown", 1)
    try:
        time.sleep(0.05)
        for step in range(1, 21):
            x.move_mouse(grip[0] + (end - grip[0]) * step // 20, grip[1])
            time.sleep(0.03)
        def near_end():
            raw = x.pixels(end - 20, grip[1] - 12, 40, 24)
            return set(raw[i:i + 3] for i in range(0, len(raw), 4))
        # The bar follows the pointer as the program takes the moves: the Scenes button comes to it.
        wait_until(lambda: SCENES_PURPLE in near_end(), 10)
        near = near_end()
        shoot(x, folder, "toolbar-dragged.png")
        check(SCENES_PURPLE in near, "the pointer lies over the Scenes button at the row's end")
        check(PRESSED_FILL not in near, "the button under the pointer is not drawn pressed during the drag")
    finally:
        x.xdo("mouseup", 1)
    time.sleep(0.3)


def wait_text(host, text, timeout=5.0):
    """Waits for the edit to report the text; the last text reported otherwise."""
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        for line in host.said(0.3):
            if line.startswith("text"):
                last = line[5:]
        if last == text:
            return last
    return last


def drag_typing(x, start, end, key):
    """The bar dragged with the mouse from start to end, a key pressed on the way."""
    x.move_mouse(*start)
    time.sleep(0.2)
    x.xdo("mousedown", 1)
    try:
        time.sleep(0.3)
        for step in range(1, 17):
            x.move_mouse(start[0] + (end[0] - start[0]) * step // 16, start[1] + (end[1] - start[1]) * step // 16)
            time.sleep(0.04)
            if step == 8:
                # Without --clearmodifiers, which would let go of the mouse button.
                x.xdo("key", key)
        time.sleep(0.3)
    finally:
        x.xdo("mouseup", 1)
    time.sleep(0.5)


def typing_around_drags(x, host, folder):
    """Typed into the edit, the bar dragged to the left side and out to float with a key pressed
    on the way: only what is typed outside the drags reaches the edit."""
    fx, fy, fw, fh = x.geometry(host.window)
    x.click(fx + fw // 2, fy + fh - 40)
    time.sleep(0.3)
    x.type_text("ab")
    check(wait_text(host, "ab") == "ab", "typing reaches the edit")

    host.said(0.5)
    left, top, right, bottom = host.buttons[OPEN]
    grip = (min(l for l, _, _, _ in host.buttons.values()) - 5, (top + bottom) // 2)
    drag_typing(x, grip, (fx + 4, fy + fh // 2), "x")
    x.type_text("cd")
    text = wait_text(host, "abcd")
    shoot(x, folder, "toolbar-left-typed.png")
    check(text == "abcd", "after the bar moved to the left the keys reach the edit again, and the key "
          "pressed during the drag does not: %r" % text)
    host.said(0.5)
    lefts = set(l for l, _, _, _ in host.buttons.values())
    check(len(lefts) == 1, "the bar stands at the left: %r" % host.buttons)

    # Its gripper is now at its top: out into the open, it floats.
    top = min(t for _, t, _, _ in host.buttons.values())
    left, _, right, _ = host.buttons[OPEN]
    drag_typing(x, ((left + right) // 2, top - 5), (fx + fw + 120, fy + 60), "y")
    x.type_text("ef")
    text = wait_text(host, "abcdef")
    shoot(x, folder, "toolbar-floating-typed.png")
    check(text == "abcdef", "after the bar floated the keys reach the edit again: %r" % text)


def find_colour(raw, width, colour):
    """The first pixel (x, y) of a colour (red, green, blue) in raw screen bytes, None when none."""
    wanted = bytes([colour[2], colour[1], colour[0]])
    for i in range(0, len(raw) - 3, 4):
        if raw[i:i + 3] == wanted:
            return (i // 4) % width, (i // 4) // width
    return None


def colour_dialog(x, host, folder):
    """From the picker's "More Colors..." button to the colour dialog, and a colour of its
    honeycomb chosen by a double click."""
    x.activate(host.window)
    host.said(0.3)
    x.click(*host.arrow(COLOUR))
    check(wait_until(lambda: popup_open(x, host), 10), "the colour picker opens again")
    time.sleep(0.3)
    x.key("Down")
    x.key("Return")
    dialog = x.wait_window("^Colors$", 10)
    check(dialog, "More Colors... opens the colour dialog")
    check(x.wait_placed(dialog), "the colour dialog settles")
    dx, dy, dw, dh = x.geometry(dialog)
    check((dw, dh) == (329, 341), "the colour dialog is 329 x 341: %d x %d" % (dw, dh))
    shoot(x, folder, "colour-dialog.png")
    raw = x.pixels(dx, dy, dw, dh)
    # A50021, the honeycomb's last colour, and the large black hexagon's lowest row: all drawn.
    spot = find_colour(raw, dw, (0xA5, 0x00, 0x21))
    check(spot, "the honeycomb shows its last colour")
    bottom = max(i // 4 // dw for i in range(0, len(raw) - 3, 4) if raw[i:i + 3] == bytes([0x11, 0x11, 0x11]))
    check(bottom - spot[1] >= 36, "the honeycomb's bottom row of greys is whole below it")
    x.xdo("mousemove", dx + spot[0] + 2, dy + spot[1] + 3, "click", "--repeat", "2", "--delay", "80", 1)
    check(wait_until(lambda: not x.windows("^Colors$"), 10), "a double click on a hexagon closes the dialog")
    said = host.said(2.0)
    check("colour 165 0 33" in said, "the hexagon's colour is chosen: %s" % said)
    check("bar 165 0 33" in said, "the button's colour bar shows it: %s" % said)


LIME = (0, 255, 0)


def colour_in_chevron_popup(x, host, folder):
    """The frame narrowed until its bar is 125 pixels wide: "Colour" and "Scenes" go behind the
    chevron. From the chevron's popup the "Colour" arrow drops the picker down, and a click on
    "Lime" chooses it: the frame hears of it, the picker and the popup close, and once the frame is
    wide again the button's colour bar shows it."""
    fx, fy, fw, fh = x.geometry(host.window)
    x.xdo("windowsize", host.window, 125, fh)
    check(host.reported(lambda h: h.chevron and h.buttons[COLOUR][0] == h.buttons[COLOUR][2]),
          "Colour goes behind the chevron of the narrowed bar: %r" % host.buttons)
    host.said(0.3)
    x.click(*host.chevron)
    check(host.reported(lambda h: COLOUR in h.popup), "the chevron's popup shows Colour: %r" % host.popup)
    left, top, right, bottom = host.popup[COLOUR]
    x.click(right - 5, (top + bottom) // 2)
    check(host.reported(lambda h: h.picker), "the Colour arrow in the popup drops the picker down")
    # "Lime", the fifth colour of the grid's second row: the grid starts 49 pixels into the picker's
    # client area, one pixel inside its frame, 6 pixels in; a cell is 18 pixels square.
    px, py = host.picker[0] + 1 + 6 + 4 * 18 + 9, host.picker[1] + 1 + 49 + 18 + 9
    check(wait_until(lambda: x.pixels(px, py, 1, 1)[:3] == bytes([LIME[2], LIME[1], LIME[0]]), 10),
          "the picker shows Lime where it is clicked")
    shoot(x, folder, "toolbar-chevron-picker.png")
    x.move_mouse(px, py)
    time.sleep(0.1)
    x.click(px, py)
    said = host.said(2.0)
    check("colour 0 255 0" in said, "Lime chosen in the chevron's popup reaches the frame: %s" % said)
    check("bar 0 255 0" in said, "the Colour button's colour bar takes Lime: %s" % said)
    check(host.reported(lambda h: not h.picker and not h.popup), "the picker and the popup close")
    check(wait_until(lambda: not popup_open(x, host), 10), "no popup window stays open")
    # Wide again: Colour is back on the bar (the chevron stays, for the customisation), its colour bar
    # in Lime.
    x.xdo("windowsize", host.window, fw, fh)
    check(host.reported(lambda h: h.buttons[COLOUR][0] < h.buttons[COLOUR][2]),
          "Colour comes back to the widened bar: %r, chevron %r, frame %r" % (host.buttons, host.chevron,
                                                                              x.geometry(host.window)))
    left, top, right, bottom = host.buttons[COLOUR]
    check(wait_until(lambda: x.pixels(left + 6, bottom - 5, 1, 1)[:3] == bytes([LIME[2], LIME[1], LIME[0]]), 10),
          "the Colour button's colour bar shows Lime")
    shoot(x, folder, "toolbar-colour-lime.png")


def popups_of(x, host):
    return set(x.windows(pid=host.process.pid)) - {host.window}


def dismissed_elsewhere(x, host, other, opener, what, folder, name, closeup=False):
    """The popup the opener opens closes, and runs and chooses nothing, when the mouse clicks the
    other program's window, and when that program takes the focus without a click (as the window
    manager's keys give it)."""
    for how in ("click", "focus"):
        x.activate(host.window)
        check(x.wait_active(host.window), "the host has the keyboard")
        host.said(0.3)
        x.click(*opener)
        check(wait_until(lambda: popup_open(x, host), 10), "%s opens" % what)
        time.sleep(0.3)
        shoot(x, folder, "%s-open-%s.png" % (name, how))
        if how == "click":
            ox, oy, ow, oh = x.geometry(other)
            x.click(ox + ow // 2, oy + oh // 2)
        else:
            x.activate(other)
        check(wait_until(lambda: not popup_open(x, host), 10),
              "%s closes when the other program is %s" % (what, "clicked" if how == "click" else "given the focus"))
        said = host.said(1.0)
        check(not [s for s in said if s.startswith("command") or s.startswith("colour")],
              "%s dismissed runs and chooses nothing: %s" % (what, said))
        if closeup:
            check("closeup" in said, "%s tells its owner it closed: %s" % (what, said))


def popup_open(x, host):
    return bool(popups_of(x, host))


def main():
    host_path = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else None
    if folder:
        os.makedirs(folder, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="kestrune-toolbar-")
    with XSession() as x:
        host = Host(x, host_path, profile)
        check(host.order == LOADED, "the bar starts as loaded: %s" % host.order)

        # The dropped menu, tracked by keys.
        x.click(*host.arrow(SCENES))
        check(wait_until(lambda: popup_open(x, host), 10), "the dropped menu opens")
        shoot(x, folder, "toolbar-menu.png")
        x.key("Down")
        x.key("Down")
        x.key("Return")
        said = host.said(2.0)
        check([s for s in said if s.startswith("command")] == ["command %d" % EVENING],
              "Down, Down and Enter in the dropped menu run Evening once: %s" % said)

        # The colour picker, a colour chosen by keys.
        x.click(*host.arrow(COLOUR))
        check(wait_until(lambda: popup_open(x, host), 10), "the colour picker opens")
        shoot(x, folder, "toolbar-picker.png")
        # Its top edge opens into the button it dropped from: under the button the open button's
        # fill runs on into the picker, beyond it the picker's border line.
        left, _, right, bottom = host.buttons[COLOUR]

        def pixel(px, py):
            return x.pixels(px, py, 1, 1)[:3]

        def joined():
            middle = pixel((left + right) // 2, bottom)
            return (popup_open(x, host) and middle == pixel((left + right) // 2, bottom - 1)
                    and middle == pixel(left + 1, bottom) and middle == pixel(right - 3, bottom)
                    and pixel(right + 6, bottom) != middle)
        check(wait_until(joined, 10), "the picker's top edge opens into the colour button")
        x.key("Right")
        x.key("Right")
        time.sleep(0.2)
        x.key("Return")
        said = host.said(2.0)
        check("colour 255 255 0" in said, "Right, Right and Enter choose Yellow: %s" % said)
        check("bar 255 255 0" in said, "the button's colour bar shows Yellow: %s" % said)
        check(not [s for s in said if s.startswith("command")], "choosing a colour runs no command: %s" % said)

        # Both close on a click on another program's window, and when it takes the focus.
        other = x.start(["xmessage", "-name", "other", "another program"]) if shutil.which("xmessage") else None
        other_window = x.wait_window("other", 10) if other else None
        if other_window:
            check(not popup_open(x, host), "no popup is open before: %r" % popups_of(x, host))
            dismissed_elsewhere(x, host, other_window, host.arrow(SCENES), "the dropped menu", folder, "menu")
            dismissed_elsewhere(x, host, other_window, host.arrow(COLOUR), "the colour picker", folder, "picker",
                                closeup=True)
            stop_process(other)
            x.activate(host.window)
        else:
            print("note: no xmessage: the popups' dismissal by another program is not tried")

        colour_dialog(x, host, folder)
        colour_in_chevron_popup(x, host, folder)

        # The customise dialog from the bar's menu; the first button moves down.
        x.click(*host.middle(NEW), button=3)
        check(wait_until(lambda: popup_open(x, host), 10), "a right click on the bar opens its menu")
        x.key("Up")
        x.key("Return")
        dialog = x.wait_window("^Customize Toolbar$", 10)
        check(dialog, "Customize... opens the customise dialog")
        time.sleep(0.4)
        x.key("alt+t")
        x.key("Home")
        time.sleep(0.2)
        x.key("alt+d")
        time.sleep(0.4)
        shoot(x, folder, "toolbar-customize.png")
        x.key("Escape")
        check(wait_until(lambda: not x.windows("^Customize Toolbar$"), 10), "Escape closes the dialog")
        host.said(1.0)
        customised = [OPEN, NEW, SAVE, 0, COLOUR, SCENES]
        check(host.order == customised, "Move Down moved New after Open: %s" % host.order)
        host.quit()

        # The next run: the same order.
        host = Host(x, host_path, profile)
        check(host.order == customised, "the bar keeps its order across a restart: %s" % host.order)
        drag_past_the_row_end(x, host, folder)
        typing_around_drags(x, host, folder)
        host.quit()
    print("toolbar drop-downs and customisation used with real input")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAILED: %s" % failure)
        sys.exit(1)
