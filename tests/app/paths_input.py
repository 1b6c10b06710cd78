#!/usr/bin/env python3
"""Files, folders and the settings file in the real program under a virtual X
display and a window manager, driven by real key events (XTEST, through
xdotool): names with letters beyond ASCII as the user typed them, settings
that cannot be saved, and a named pipe or a device chosen as a file.

    paths_input.py --kestrune PATH --sim PATH CASE [--shots DIR]

What the user is told is read from the program's debugging output
(KESTRUNE_DEBUG=1: one line per message box), the boxes are seen on the
screen as windows, and pictures of them are taken.
"""

import argparse
import os
import shutil
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from xsession import LineReader, stop_process, wait_until  # noqa: E402
from real_input import (KEY, Failure, Program, boxes_of, check, new_window, open_menu, open_options,  # noqa: E402,F401
                        run_case, save_as, shot, title_of_project)
import dialogs_input as di  # noqa: E402

DEBUG = {"KESTRUNE_DEBUG": "1"}
WRITE_FAILURE = 'The settings could not be saved to "%s": the folder "%s" cannot be used (it is not a folder).'


class Told:
    """The message boxes the program showed, from its debugging output, read as it comes (so that the
    pipe never fills)."""

    def __init__(self, program):
        self.messages = []
        self.lock = threading.Lock()
        reader = LineReader(program.process.stderr)

        def read():
            while program.process.poll() is None or reader.buffer:
                line = reader.line(1.0)
                if line and line.startswith("Message box ["):
                    with self.lock:
                        self.messages.append(line.split("]: ", 1)[1] if "]: " in line else line)
        threading.Thread(target=read, daemon=True).start()

    def all(self):
        with self.lock:
            return list(self.messages)

    def wait(self, part, timeout=15):
        """The message that holds part, once it came."""
        found = wait_until(lambda: [m for m in self.all() if part in m], timeout)
        check(found, "a box says %r: %r" % (part, self.all()))
        return found[0]


def map_letters(x, letters):
    """Puts each letter on a spare key of the display's keyboard map for good, so that xdotool types it
    with that key: the key it would map for a moment may be read after it was taken back, and the letter
    is lost."""
    import ctypes
    from xsession import _load_xlib
    xlib = _load_xlib()
    display = xlib.XOpenDisplay(x.env["DISPLAY"].encode())
    check(display, "the X display opens for the keyboard map")
    try:
        low, high = ctypes.c_int(), ctypes.c_int()
        xlib.XDisplayKeycodes(ctypes.c_void_p(display), ctypes.byref(low), ctypes.byref(high))
        per = ctypes.c_int()
        xlib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        xlib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                             ctypes.POINTER(ctypes.c_int)]
        count = high.value - low.value + 1
        table = xlib.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
        spare = [low.value + i for i in range(count)
                 if all(table[i * per.value + j] == 0 for j in range(per.value))]
        xlib.XFree(table)
        check(len(spare) >= len(letters), "the keyboard has spare keys for %r" % letters)
        xlib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        for code, letter in zip(spare, letters):
            point = ord(letter)
            sym = point if point < 0x100 else 0x01000000 + point
            both = (ctypes.c_ulong * 2)(sym, sym)
            xlib.XChangeKeyboardMapping(display, code, 2, both, 1)
        xlib.XSync(display, 0)
    finally:
        xlib.XCloseDisplay(display)


def write_settings(folder, values):
    """A user.reg in UTF-8, as this program writes it: {section: {name: text or int}}."""
    lines = ["REGEDIT4", ""]
    for section, entries in values.items():
        lines.append("[%s\\%s]" % (KEY, section))
        for name, value in entries.items():
            if isinstance(value, int):
                lines.append('"%s"=dword:%08x' % (name, value))
            else:
                lines.append('"%s"="%s"' % (name, value.replace("\\", "\\\\")))
        lines.append("")
    with open(os.path.join(folder, "user.reg"), "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def settings_text(folder):
    with open(os.path.join(folder, "user.reg"), "rb") as f:
        return f.read()


def close_box(args, x, program, name):
    """The program's one box: seen, pictured, closed with Enter."""
    box = wait_until(lambda: boxes_of(x, program), 15)
    check(box, "a box shows: %s" % name)
    x.wait_still(box[0])
    shot(args, x, name)
    x.activate(box[0])
    x.key("Return")
    check(wait_until(lambda: box[0] not in program.windows(), 10), "Enter closes the box")


def open_recent(x, program, number):
    menu = open_menu(x, program, "f")
    x.key(str(number))
    check(wait_until(lambda: menu not in program.windows(), 10), "the recent file's item closes the menu")


# ---- cases ----------------------------------------------------------------------------------------


def case_names_as_typed(args, x):
    """A project saved in a folder with accented letters: the title, the recent-file list and the stored
    settings keep the names as typed, and the next run opens it from the list."""
    map_letters(x, "\u00e4\u00f6\u00fc\u00f1\u0141\u00f3\u017a")
    folder = os.path.join(x.tmp, "B\u00fchne S\u00fcd \u00f1")
    os.makedirs(folder)
    project = os.path.join(folder, "projekt \u00e4 \u00f6.qnp")
    title = "projekt \u00e4 \u00f6.qnp - Kestrune"
    program = Program(x, args)
    x.activate(program.window)
    save_as(x, program, project)
    check(program.title() == title or program.title() == "projekt \u00e4 \u00f6 - Kestrune",
          "the title shows the name as typed: %r" % program.title())
    check(wait_until(lambda: program.windows() == [program.window], 10), "the Save As dialog is gone")
    x.wait_still(program.window)
    shot(args, x, "paths-title")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the first run ends")
    stored = ('"File1"="%s"' % project).encode("utf-8")
    check(stored in settings_text(program.config),
          "the settings keep the path in UTF-8: %r" % settings_text(program.config))
    # The next run: the list's first item opens it again.
    program = Program(x, args, profile=False)
    x.activate(program.window)
    menu = open_menu(x, program, "f")
    shot(args, x, "paths-recent-menu")
    x.key("1")
    check(wait_until(lambda: menu not in program.windows(), 10), "the item closes the menu")
    check(program.wait_title("^projekt \u00e4 \u00f6(\\.qnp)? - Kestrune$"),
          "the recent file opens: %r" % program.title())
    stop_process(program.process)
    check(program.wait_exit() == 0, "the second run ends")
    check(stored in settings_text(program.config), "the path read back is the path stored")
    # Settings of an older build held the path's bytes read as if they were text: the entry still
    # opens its project, and is stored as it should have been.
    older = project.encode("utf-8").decode("cp1252")
    write_settings(program.config, {"Options": {"Connection": 0, "LogFilePath": x.tmp},
                                    "Recent File List": {"File1": older}})
    program = Program(x, args, profile=False, env=DEBUG)
    told = Told(program)
    x.activate(program.window)
    open_recent(x, program, 1)
    check(program.wait_title("^projekt \u00e4 \u00f6(\\.qnp)? - Kestrune$"),
          "an older entry opens its project: %r" % program.title())
    # A name with letters beyond Windows-1252 is taken as chosen: the box about what it holds names it as
    # typed, and the project stays open.
    beyond = os.path.join(x.tmp, "\u0141\u00f3d\u017a")
    os.makedirs(beyond)
    with open(os.path.join(beyond, "plan.qnp"), "wb") as f:
        f.write(b"not opened")
    before = program.windows()
    x.activate(program.window)
    x.key("ctrl+o")
    dialog = new_window(x, program, before, name="Open")
    check(dialog, "Ctrl+O opens the Open dialog")
    check(wait_until(lambda: x.active_window() == dialog, 10), "the Open dialog has the keyboard")
    x.type_text(os.path.join(beyond, "plan.qnp"))
    x.key("Return")
    close_box(args, x, program, "paths-name-beyond")
    message = told.wait("cannot be read")
    check('"%s" cannot be read' % os.path.join(beyond, "plan.qnp") in message,
          "the box names the file as typed: %r" % message)
    check(wait_until(lambda: program.windows() == [program.window], 10), "no dialog is left")
    check(program.wait_title("^projekt \u00e4 \u00f6(\\.qnp)? - Kestrune$"), "the project stays open")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the third run ends")
    check(stored in settings_text(program.config) and older.encode("utf-8") not in settings_text(program.config),
          "the older entry is stored as this build stores it: %r" % settings_text(program.config))


def case_any_script(args, x):
    """A folder and a project named in several scripts, as a person types them into Save As: the file is
    saved under that name, the title, the recent-file list and the settings file show it as typed, and the
    next run opens it from the list."""
    folder = os.path.join(x.tmp, "\u00e4-\u65e5\u672c-\U0001F600")
    os.makedirs(folder)
    name = "Pr\u00fcfung-\u65e5\u672c-\U0001F600.qnp"
    project = os.path.join(folder, name)
    map_letters(x, sorted(set(c for c in project if ord(c) > 0x7F)))
    program = Program(x, args, env=DEBUG)
    told = Told(program)
    x.activate(program.window)
    save_as(x, program, project)
    check(os.listdir(folder) == [name], "the folder holds the project under its name: %r" % os.listdir(folder))
    with open(project, "rb") as f:
        check(len(f.read()) > 0, "the project is written")
    check(program.title() in (name + " - Kestrune", name[:-4] + " - Kestrune"),
          "the title shows the name as typed: %r" % program.title())
    check(not told.all(), "no box came: %r" % told.all())
    x.wait_still(program.window)
    shot(args, x, "paths-any-script-title")
    menu = open_menu(x, program, "f")
    shot(args, x, "paths-any-script-recent")
    x.key("Escape")
    check(wait_until(lambda: menu not in program.windows(), 10), "Escape closes the menu")
    # The packet log goes to that folder, chosen in the folder picker of Options, Connection.
    sheet = open_options(x, program)
    x.key("ctrl+Tab", "ctrl+Tab", "ctrl+Tab")
    x.wait_still(sheet)
    x.key("alt+l", "alt+p", "Tab", "space")
    picker = new_window(x, program, [program.window, sheet], name="Select directory")
    check(picker, "the button opens the folder picker")
    check(wait_until(lambda: x.active_window() == picker, 10), "the folder picker has the keyboard")
    x.type_text(folder)
    x.key("Return")
    check(wait_until(lambda: picker not in program.windows(), 10), "the folder picker takes the folder")
    check(x.wait_active(sheet), "the sheet has the keyboard again")
    x.wait_still(sheet)
    shot(args, x, "paths-any-script-log-folder")
    # The keyboard is back on the picker's button, where Enter would press it again: the hand goes back
    # to the path's field first, where Enter is the sheet's OK.
    x.key("shift+Tab", "Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Enter confirms the sheet")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the first run ends")
    stored = ('"File1"="%s"\r\n' % project).encode("utf-8")
    check(stored in settings_text(program.config),
          "the settings keep the path as typed, in UTF-8: %r" % settings_text(program.config))
    check(('"LogFilePath"="%s/"\r\n' % folder).encode("utf-8") in settings_text(program.config),
          "the settings keep the log folder as chosen: %r" % settings_text(program.config))
    # The next run begins its packet log in that folder, opens the project from the list, and keeps it as it was.
    program = Program(x, args, profile=False, env=DEBUG)
    told = Told(program)
    check(wait_until(lambda: [f for f in os.listdir(folder) if f.endswith(".elg")], 10),
          "the packet log is written in the folder: %r" % os.listdir(folder))
    x.activate(program.window)
    open_recent(x, program, 1)
    check(program.wait_title(title_of_project(project)), "the recent file opens: %r" % program.title())
    check(not told.all(), "no box came: %r" % told.all())
    x.wait_still(program.window)
    shot(args, x, "paths-any-script-reopened")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the second run ends")
    check(stored in settings_text(program.config), "the path read back is the path stored")
    check([f for f in os.listdir(folder) if not f.endswith(".elg")] == [name],
          "nothing else was made beside it: %r" % os.listdir(folder))


def case_settings_not_saved(args, x):
    """The settings folder taken away while the program runs: the first change that cannot be saved is
    told in one box naming the file and why; no more boxes for later ones, nor at the end. Taken away
    before any change, the end tells it."""
    program = Program(x, args, env=DEBUG)
    told = Told(program)
    store = os.path.join(program.config, "user.reg")
    # A file where the settings folder was (root writes into read-only folders, so the folder itself
    # is replaced).
    shutil.rmtree(program.config)
    with open(program.config, "w") as f:
        f.write("not a folder")
    sheet = open_options(x, program)
    x.key("ctrl+Tab")
    x.wait_still(sheet)
    x.key("alt+r", "ctrl+a")
    x.type_text("12")
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Enter confirms the sheet")
    close_box(args, x, program, "paths-settings-not-saved")
    message = told.wait("could not be saved")
    check(message == WRITE_FAILURE % (store, program.config), "the box names the file and the cause: %r" % message)
    # Another change, then the end: nothing more is said.
    sheet = open_options(x, program)
    x.key("Escape")
    check(wait_until(lambda: sheet not in program.windows(), 10), "Escape closes the sheet")
    stop_process(program.process)
    check(program.wait_exit() == 0, "the program ends")
    check(len([m for m in told.all() if "could not be saved" in m]) == 1, "told once: %r" % told.all())
    # Taken away before anything was changed: told as the program ends.
    os.remove(program.config)
    program = Program(x, args, env=DEBUG)
    told = Told(program)
    shutil.rmtree(program.config)
    with open(program.config, "w") as f:
        f.write("not a folder")
    program.process.send_signal(15)
    close_box(args, x, program, "paths-settings-not-saved-at-exit")
    check(program.wait_exit() == 0, "the program ends after the box")
    message = told.wait("could not be saved")
    check(message == WRITE_FAILURE % (store, program.config),
          "the box at the end names the file and the cause: %r" % message)
    check(len([m for m in told.all() if "could not be saved" in m]) == 1, "told once: %r" % told.all())


def case_not_a_file(args, x):
    """A named pipe or a device chosen in File > Open or Flash > Import File is refused at once, with what
    it is; the program goes on answering."""
    pipe = os.path.join(x.tmp, "pipe.qnp")
    os.mkfifo(pipe)
    # A device under a project's name (the dialog would add the extension to "/dev/zero").
    device = os.path.join(x.tmp, "zero.qnp")
    os.symlink("/dev/zero", device)
    socket = os.path.join(x.tmp, "server.sock")
    di.Devices(x, args, socket)
    program = Program(x, args, env=DEBUG)
    told = Told(program)
    check(wait_until(lambda: len(program.windows()) == 1, 15), "the splash goes")
    for path, kind in ((pipe, "a named pipe"), (device, "a device")):
        x.activate(program.window)
        before = program.windows()
        x.key("ctrl+o")
        dialog = new_window(x, program, before, name="Open")
        check(dialog, "Ctrl+O opens the Open dialog")
        check(wait_until(lambda: x.active_window() == dialog, 10), "the Open dialog has the keyboard")
        x.type_text(path)
        x.key("Return")
        check(wait_until(lambda: dialog not in program.windows(), 10), "the dialog takes the path")
        close_box(args, x, program, "paths-open-" + kind.split()[-1])
        message = told.wait(path)
        check("it is %s, not a file." % kind in message, "the box says what it is: %r" % message)
        check(program.title().startswith("Untitled"), "no project was opened: %r" % program.title())
    # Flash > Import File, on the touch panel read from the network.
    di.read_touch_panel(args, x, program)
    di.tree_select(x, program, "Home")
    opened = di.dialog_by_menu(x, program, "Open", "l", "i")
    x.type_text(pipe)
    x.key("Return")
    di.closes(x, program, opened, "the file dialog takes the path")
    close_box(args, x, program, "paths-import-pipe")
    message = told.wait("Error reading file")
    check(message == "Error reading file | %s | It is a named pipe, not a file" % pipe,
          "the import names the pipe and what it is: %r" % message)
    # Still answering: the File menu opens and closes.
    menu = open_menu(x, program, "f")
    x.key("Escape", "Escape")
    check(wait_until(lambda: menu not in program.windows(), 10), "the menu closes")
    stop_process(program.process)
    if program.wait_exit(5) is None:
        di.answer_box(x, program, "n", "the program asks whether to save the project")
    check(program.wait_exit() == 0, "the program ends")


CASES = {
    "names-as-typed": case_names_as_typed,
    "any-script": case_any_script,
    "settings-not-saved": case_settings_not_saved,
    "not-a-file": case_not_a_file,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    return run_case(parser, CASES)


if __name__ == "__main__":
    sys.exit(main())
