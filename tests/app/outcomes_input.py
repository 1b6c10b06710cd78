#!/usr/bin/env python3
"""What the technician is told at the end of every device operation, in the
real program under a virtual X display and a window manager, driven by real
key and mouse events, against simulated devices on a pseudo-terminal.

    outcomes_input.py --kestrune PATH --sim PATH [--shots DIR]

Each operation is run once to succeed and once to fail: the status bar's
line and the messages are read from the program's debugging output
(KESTRUNE_DEBUG=1), the messages are seen on the screen as windows, and
pictures of them are taken. One X session; the program starts twice: once
for the operations, ending with the serial line gone, and once for Exit
while a firmware update runs.
"""

import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from xsession import LineReader, XSession, stop_process, wait_until  # noqa: E402
from real_input import Failure, check, frame_pixels, shot, write_profile  # noqa: E402
import commands_input as ci  # noqa: E402

PANEL = "207:2"
# The main view, without its scroll bar (from the main window's top left).
VIEW_AREA = (200, 150, 390, 300)


class Told:
    """What the program told the user, from its debugging output: status lines and messages."""

    def __init__(self, program):
        self.reader = LineReader(program.process.stderr)
        self.status = []
        self.messages = []

    def pump(self, timeout=0.05):
        end = time.monotonic() + timeout
        while True:
            line = self.reader.line(max(0.0, end - time.monotonic()))
            if line is None:
                return
            if line.startswith("Status: "):
                self.status.append(line[len("Status: "):])
            elif line.startswith("Message box ["):
                self.messages.append(line.split("]: ", 1)[1] if "]: " in line else line)

    def wait_status(self, pattern, timeout=20, since=0):
        def seen():
            self.pump(0.1)
            return any(re.search(pattern, s) for s in self.status[since:])
        check(wait_until(seen, timeout), "the status bar says %r: %r" % (pattern, self.status[since:]))


class Program:
    """The program on the session's display (no splash), with a fresh profile, on the simulated network.
    Windows are looked for by name, one xdotool process a look."""

    def __init__(self, x, args, network, sections):
        self.x = x
        config = os.path.join(x.tmp, "config-%d" % len(x.processes))
        os.makedirs(config, exist_ok=True)
        write_profile(config, sections)
        env = {"KESTRUNE_CONFIG_DIR": config, "HOME": x.tmp, "XDG_RUNTIME_DIR": x.tmp, "KESTRUNE_DEBUG": "1",
               "KESTRUNE_COM1": network.path}
        self.process = x.start([args.kestrune, "-nosplash"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
        found = wait_until(lambda: x.windows(" - Kestrune$", self.process.pid), 30, 0.2)
        check(found, "the main window shows")
        self.window = found[0]

    def named(self, name):
        """The program's visible windows of that name."""
        return self.x.windows("^%s$" % re.escape(name), self.process.pid)

    def wait_exit(self, timeout=15):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None


class Session:
    def __init__(self, args, x, network, program):
        self.args, self.x, self.network, self.program = args, x, network, program
        self.told = Told(program)

    def mark(self):
        self.told.pump()
        return len(self.told.status), len(self.told.messages)

    def keys(self, *keys):
        """Keys pressed one after the other, in one xdotool process."""
        self.x.xdo("key", "--clearmodifiers", "--delay", "60", *keys)

    def box(self):
        """The program's message box on the screen."""
        found = wait_until(lambda: self.program.named("Kestrune"), 10, 0.2)
        check(found, "the message is on the screen")
        return found[0]

    def message(self, pattern, name, since, key="Return", timeout=20):
        """A message whose text matches, on the screen: its picture is taken and it is answered."""

        def seen():
            self.told.pump(0.1)
            return any(re.search(pattern, m) for m in self.told.messages[since[1]:])
        check(wait_until(seen, timeout), "the message %r is shown: %r" % (pattern, self.told.messages[since[1]:]))
        window = self.box()
        if self.args.shots:
            self.x.wait_still(window)
            shot(self.args, self.x, name)
        self.answer(window, key)
        return window

    def question(self, name):
        """The question a command asks (a box of the program's), with its picture."""
        window = self.box()
        if self.args.shots:
            self.x.wait_still(window)
            shot(self.args, self.x, name)
        return window

    def answer(self, window, key="Return"):
        self.x.activate(window)
        self.keys(key)
        check(wait_until(lambda: window not in self.x.windows(pid=self.program.process.pid), 10, 0.2),
              "the window closes on " + key)

    def no_message(self, since):
        self.told.pump(0.2)
        check(len(self.told.messages) == since[1], "no message: %r" % self.told.messages[since[1]:])

    def status(self, pattern, since, timeout=20):
        self.told.wait_status(pattern, timeout, since[0])

    def select_row(self, row):
        """A click on a row of the device tree (the pointer comes from elsewhere: xdotool waits for it to move)."""
        # A click on the row that is selected already would begin editing its label.
        if ci.highlighted(self.x.pixels(*ci.row_strip(self.x, self.program, row))):
            return
        gx, gy, _, _ = self.x.geometry(self.program.window)
        self.x.move_mouse(1, 1)
        self.x.click(gx + ci.TREE_X, gy + row)
        self.wait_selected(row)

    def focus_tree(self):
        """A click below the device tree's items: the tree takes the keyboard, and its selection,
        wherever it is, shows in the focused colour."""
        gx, gy, _, _ = self.x.geometry(self.program.window)
        self.x.move_mouse(1, 1)
        self.x.click(gx + ci.TREE_X, gy + 600)
        check(wait_until(lambda: ci.highlighted(self.x.pixels(*ci.tree_area(self.x, self.program))), 10),
              "the tree shows its selection with the keyboard")

    def wait_selected(self, row):
        check(wait_until(lambda: ci.highlighted(self.x.pixels(*ci.row_strip(self.x, self.program, row))), 10),
              "the tree's row at %d is selected" % row)

    def menu(self, *keys, dialog=None):
        """A menu command by its mnemonics; the dialog it opens, when named."""
        self.keys("alt+" + keys[0], *keys[1:])
        if dialog is None:
            return None
        found = wait_until(lambda: self.program.named(dialog), 10, 0.2)
        check(found, "the menu keys %r open %r" % (keys, dialog))
        return found[0]

    def retry_delay(self, ms):
        """File > Options, the Timing page: the retry delay typed and Enter; the transfers wait that long for
        each answer from the next one on."""
        self.x.activate(self.program.window)
        sheet = self.menu("f", "t", dialog="Options")
        check(self.x.wait_active(sheet), "the Options sheet has the keyboard")
        self.x.wait_still(sheet)
        self.keys("ctrl+Tab")
        self.x.wait_still(sheet)
        self.keys("alt+d", "ctrl+a")
        self.x.type_text(str(ms))
        self.x.wait_still(sheet)
        self.answer(sheet)

    def search_box(self, box):
        """In the device search dialog: the box number typed, then OK."""
        self.keys("alt+n", "ctrl+a")
        self.x.type_text(str(box))
        self.keys("Return")


# How long a transfer waits for each answer (ms): long enough for a simulated device that answers, however busy
# the machine; short where nobody answers on purpose, so that the program's time-outs do not make the test long.
ANSWERING = 1000
SILENT = 100


def start(args, x, profile=None):
    network = ci.Network(x, args)
    # The search dialogs read no EEPROM image.
    sections = {"Options": {"Connection": 2, "SerialPort": 1, "LogFilePath": x.tmp, "RetryDelay": ANSWERING,
                            "Retries": 1},
                "Loader": {"DeviceCode": 207, "Box": 2, "ReadEECfg": 0, "LoadFileData": 0},
                "Search": {"BMin": 1, "BMax": 3, "DCode": 207, "SearchRetries": 2}}
    for section, values in (profile or {}).items():
        sections.setdefault(section, {}).update(values)
    program = Program(x, args, network, sections)
    check(network.heard("5C D6", 15), "the PC node signs on over the pseudo-terminal")
    x.activate(program.window)
    return Session(args, x, network, program)


def write_firmware(path, device, length, version=0x0401):
    image = bytearray((i * 29 + 5) & 0xFF for i in range(length))
    image[0:5] = bytes([ord("B"), 2, device, version >> 8, version & 0xFF])
    ci.write_s1_records(path, bytes(image))


def read_panel(s):
    """Device > Read From Device... preset with the panel: its file list comes in."""
    since = s.mark()
    dialog = s.menu("d", "r", dialog="Search-List devices")
    s.answer(dialog)
    s.status(r"^Read the file list from Touch Panel Box 2\.$", since)


def files(s):
    """A file read and written, and each refused by the panel: the file is not there, and it is
    there already with no leave to overwrite it."""
    s.select_row(ci.PAGE_ROW)
    since = s.mark()
    s.menu("l", "r")
    s.status(r"^Read PAGE0001PAG_ from Touch Panel Box 2\.  All 2 transfers done\.$", since)
    s.no_message(since)
    # Written back (Yes to overwrite): done.
    since = s.mark()
    s.menu("l", "s")
    box = s.question("outcome-overwrite")
    s.answer(box, "Return")
    s.status(r"^Wrote PAGE0001PAG_ to Touch Panel Box 2\.  All 2 transfers done\.$", since)
    # Written without leave to overwrite (No): the panel refuses, and says why.
    since = s.mark()
    s.menu("l", "s")
    box = s.question("outcome-overwrite-no")
    s.answer(box, "n")
    s.message(r"^Touch Panel Box 2 refused to take PAGE0001PAG_: it already has a file of that name\.", "outcome-write-refused", since)
    s.status(r"refused to take PAGE0001PAG_.*  1 of 2 transfers not done\.$", since)
    # A file the panel has lost: the read is refused.
    s.network.drop("PAGE0001PAG_")
    since = s.mark()
    s.menu("l", "r")
    s.message(r"^Touch Panel Box 2 refused to send PAGE0001PAG_: it has no file of that name\. \| The project's list "
              r"of its files may be old: Device > Read From Device reads it again\.$", "outcome-read-refused", since)
    s.status(r"refused to send PAGE0001PAG_.*  1 of 2 transfers not done\.$", since)


def all_files(s):
    """Load All and Save All on the panel; Save All without leave to overwrite is refused file by file,
    in one message."""
    s.select_row(ci.DEVICE_ROW)
    since = s.mark()
    s.menu("d", "l")
    s.status(r"  All \d+ transfers done\.$", since, 30)
    s.no_message(since)
    since = s.mark()
    s.menu("d", "s")
    box = s.question("outcome-save-all")
    s.answer(box, "Return")
    s.status(r"  All \d+ transfers done\.$", since, 30)
    since = s.mark()
    s.menu("d", "s")
    box = s.question("outcome-save-all-no")
    s.answer(box, "n")
    # Refused file by file, told in one message when the last has ended.
    s.message(r"(?=.*refused to take PAGE0001PAG_: it already has a file of that name\.)"
              r"(?=.*refused to take AREANAMEANM_: it already has a file of that name\.)", "outcome-save-all-refused",
              since)
    s.status(r"  \d+ of \d+ transfers not done\.$", since, 30)


def hex_view_follows_lcd_settings(s):
    """The EEPROM image (Load All read it) shown as hex; LCD Settings changes it and the view shows it
    at once."""
    s.select_row(ci.DEVICE_ROW)
    s.keys("Right")
    check(wait_until(lambda: ci.inked(s.x.pixels(*ci.row_strip(s.x, s.program, ci.EEPROM_ROW))), 10),
          "the panel's rows show under it")
    s.select_row(ci.EEPROM_ROW)
    # Reading it again is asked in a dialog of its own name; Escape reads nothing.
    dialog = s.menu("l", "r", dialog="Read EEPROM Image from Device")
    s.answer(dialog, "Escape")
    s.menu("v", "h")
    gx, gy, _, _ = s.x.geometry(s.program.window)
    s.x.wait_still((gx + VIEW_AREA[0], gy + VIEW_AREA[1], VIEW_AREA[2], VIEW_AREA[3]))
    before = frame_pixels(s.x, s.program, VIEW_AREA)
    sheet = s.menu("d", "i", dialog="LCD Settings")
    # The panel's time-out, in seconds (bytes 122-123 of the image).
    s.keys("alt+t", "ctrl+a")
    s.x.type_text("300")
    s.answer(sheet, "Return")
    check(wait_until(lambda: frame_pixels(s.x, s.program, VIEW_AREA) != before, 5),
          "the hex view shows the changed image without choosing it again")
    shot(s.args, s.x, "outcome-hex-after-lcd")
    s.menu("v", "g")


def reset_and_format(s):
    s.select_row(ci.DEVICE_ROW)
    resets = s.network.state()["resets"]
    since = s.mark()
    s.menu("d", "v")
    s.status(r"^Sent the reset to Touch Panel Box 2\.$", since)
    s.network.wait_state(lambda st: st["resets"] > resets, "the panel is reset")
    since = s.mark()
    dialog = s.menu("d", "f", dialog="Search-List devices")
    s.answer(dialog)
    box = s.question("outcome-erase")
    s.answer(box, "Return")
    s.status(r"^Sent the format command to Touch Panel Box 2\.$", since)
    s.network.wait_state(lambda st: st["formats"] == 1, "the panel is formatted")


def firmware(s):
    """One device: OK with no file sends nothing and says why; a file for another device is refused
    before anything goes out (the panel's loader neither); a good one goes, loader first."""
    s.select_row(ci.DEVICE_ROW)
    writes = s.network.state()["firmware"]
    sent = len(s.network.packets)
    since = s.mark()
    dialog = s.menu("d", "u", dialog="Update Device Firmware")
    s.keys("Return")
    s.message(r"^No firmware image is loaded, so nothing would be sent to Touch Panel Box 2\.", "outcome-firmware-no-image", since)
    check(dialog in s.program.named("Update Device Firmware"), "the dialog stays open")
    wrong = os.path.join(s.x.tmp, "ir.s19")
    write_firmware(wrong, 172, 300)
    s.x.activate(dialog)
    s.keys("alt+f")
    s.x.type_text(wrong)
    since = s.mark()
    s.answer(dialog)
    s.message(r"^The firmware image in .*ir\.s19 is made for IR Device \(device code 172\), not for Touch Panel Box 2: "
              r"nothing was sent\.$", "outcome-firmware-wrong-device", since)
    s.network.pump(0.5)
    check(not any(p.startswith("AC") and " 90 " in p[:9] for p in s.network.packets[sent:]),
          "no file request went out: %r" % s.network.packets[sent:])
    good = os.path.join(s.x.tmp, "panel.s19")
    write_firmware(good, 207, 3000)
    dialog = s.menu("d", "u", dialog="Update Device Firmware")
    s.keys("alt+f", "ctrl+a")
    s.x.type_text(good)
    since = s.mark()
    s.answer(dialog)
    s.status(r"^Wrote firmware 4\.01 build \d+ to Touch Panel Box 2\.  All 2 transfers done\.$", since, 60)
    s.network.wait_state(lambda st: st["firmware"] == writes + 2, "the panel took the loader and the firmware")


def firmware_range(s):
    """A range: the panel in boxes 1 to 3 is found; boxes 5 to 6 hold nobody, which is said."""
    good = os.path.join(s.x.tmp, "panel.s19")
    since = s.mark()
    sheet = s.menu("d", "a", dialog="FW Update")
    s.keys("alt+i", "ctrl+a")
    s.x.type_text(good)
    shot(s.args, s.x, "outcome-range-sheet")
    s.answer(sheet)
    s.status(r"^Searched Touch Panel boxes 1 to 3: 1 answered, all have this firmware already\.$", since, 30)
    s.no_message(since)
    since = s.mark()
    sheet = s.menu("d", "a", dialog="FW Update")
    s.keys("alt+i", "ctrl+a")
    s.x.type_text(good)
    s.keys("alt+n", "ctrl+a")
    s.x.type_text("5")
    s.keys("alt+x", "ctrl+a")
    s.x.type_text("6")
    s.answer(sheet)
    s.message(r"^No device answered in Touch Panel boxes 5 to 6: no firmware was sent\.", "outcome-range-nobody", since, timeout=30)
    # The report beside the packet log made read-only: nothing is appended to it, and the user hears
    # which file and why; the search itself goes on.
    report = os.path.join(s.x.tmp, "Kestrune FW Report.txt")
    check(os.path.exists(report), "the range updates wrote their report: %s" % report)
    with open(report, "rb") as f:
        kept = f.read()
    os.chmod(report, 0o444)
    since = s.mark()
    sheet = s.menu("d", "a", dialog="FW Update")
    s.keys("alt+i", "ctrl+a")
    s.x.type_text(good)
    s.keys("alt+n", "ctrl+a")
    s.x.type_text("1")
    s.keys("alt+x", "ctrl+a")
    s.x.type_text("3")
    s.answer(sheet)
    s.message(r"^The firmware report cannot be written to \"%s\": the file is read-only\. Its lines are lost until "
              r"it can be\.$" % re.escape(report), "outcome-range-report-read-only", since, timeout=30)
    s.status(r"^Searched Touch Panel boxes 1 to 3: 1 answered, all have this firmware already\.$", since, 30)
    with open(report, "rb") as f:
        check(f.read() == kept, "the read-only report is as it was")


def settings(s):
    """The panel's settings sheet reads it without a word."""
    s.select_row(ci.DEVICE_ROW)
    since = s.mark()
    sheet = s.menu("d", "o", dialog="Controller Settings Touch Panel Box 2")
    # Nothing marks a message that does not come: a while for a wrong one to be said.
    time.sleep(1.5)
    s.no_message(since)
    s.answer(sheet, "Escape")


def silence(s):
    """A panel at box 9, which is not on the network: reading it, loading all its files and its settings
    sheet each say that it did not answer."""
    s.select_row(ci.DEVICE_ROW)
    s.keys("Left")  # the panel's files folded away: the next device shows under it
    # Device > Read From Device..., preset with the selected panel; box 9 typed.
    since = s.mark()
    dialog = s.menu("d", "r", dialog="Search-List devices")
    s.search_box(9)
    check(wait_until(lambda: not s.program.named("Search-List devices"), 10, 0.2), "the search dialog closes")
    s.message(r"^Touch Panel Box 9 did not answer: the file list was not read\.", "outcome-read-device-silent", since)
    s.status(r"^Touch Panel Box 9 did not answer: the file list was not read\.$", since)
    # The project holds it now, below the panel at box 2.
    s.select_row(ci.DEVICE_ROW)
    s.keys("Down")
    s.wait_selected(ci.DEVICE_ROW + 16)
    since = s.mark()
    s.menu("d", "l")
    # Said once the loading has ended, in one box that names everything it did not read.
    s.message(r"^Touch Panel Box 9 did not answer: the EEPROM image and the file list were not read\.",
              "outcome-read-all-silent", since)
    since = s.mark()
    sheet = s.menu("d", "o", dialog="Controller Settings Touch Panel Box 9")
    # Nothing was written to it: the message does not speak of what was written.
    s.message(r"^Touch Panel Box 9 did not answer: the values shown were not read from it\. \| ",
              "outcome-settings-silent", since)
    s.answer(sheet, "Escape")


def line_gone(s):
    """The serial line goes: a reset and a read say so, naming the port."""
    s.network.process.kill()
    s.network.process.wait()
    s.select_row(ci.DEVICE_ROW)
    since = s.mark()
    s.menu("d", "v")
    s.message(r"^The reset was not sent to Touch Panel Box 2: the serial port COM1 \(/dev/pts/\d+\) stopped working",
              "outcome-reset-line-gone", since)


def new_ir_device(s, box):
    """Device > New device...: the IR device (typed I in the list) at the box given, with empty IR
    files; it is the tree's last device."""
    chooser = s.menu("d", "w", dialog="New")
    s.keys("i")
    s.answer(chooser)
    found = wait_until(lambda: s.program.named("Search-List devices"), 10, 0.2)
    check(found, "the device search follows")
    s.search_box(box)
    check(wait_until(lambda: not s.program.named("Search-List devices"), 10, 0.2), "the search dialog closes")
    # A click below the items gives the tree the keyboard; End goes to the new device.
    s.focus_tree()
    s.keys("End")


def new_ir_model(s, *to_models):
    """A model made in the IR device's models grid (Page > Add Row), selected; the keys go from the
    tree's selection to the Models item."""
    s.keys(*to_models)
    s.menu("p", "r")
    s.keys("Right", "Down")
    # The model selected is shown before the next command, which names it.
    s.x.wait_still(s.program.window)


def ir_learn_and_test(s):
    """The IR device at box 1 learns the remote's code into a new model; testing it sends it on all
    eight outputs; an operation without a code is refused by the device. At box 9 nobody answers
    the learn."""
    new_ir_device(s, 1)
    s.keys("Right", "Down")  # its EEPROM image, which learning and testing need
    since = s.mark()
    s.answer(s.menu("l", "r", dialog="Read EEPROM Image from Device"))
    s.status(r"^Read the EEPROM image from IR Device Box 1\.$", since, 30)
    s.focus_tree()
    new_ir_model(s, "Down", "Down", "Down")
    since = s.mark()
    sent = len(s.network.packets)
    learn = s.menu("l", "c", dialog="Learn Code - <New Model>")
    s.keys("alt+r")
    s.status(r"^IR Device Box 1 learned a code for <New Model>: Add or OK puts it into the model\.$", since)
    shot(s.args, s.x, "outcome-ir-learned")
    s.no_message(since)
    s.answer(learn)  # OK adds it
    check(s.network.heard_match(r"^5C AC 01 01 33 01 ", 5, sent), "the IR device was put into learn mode")
    s.network.wait_state(lambda st: st["ir-mode"] == "transmit", "the IR device is back in transmit mode",
                         device="172:1")
    s.status(r"^Added the code IR Device Box 1 learned to <New Model> as <Operation 1>\.$", since)
    # Learnt again and given up with Cancel: the status bar no longer offers to add it.
    since = s.mark()
    learn = s.menu("l", "c", dialog="Learn Code - <New Model>")
    s.keys("alt+r")
    s.status(r"^IR Device Box 1 learned a code for <New Model>: Add or OK puts it into the model\.$", since)
    s.answer(learn, "Escape")
    s.status(r"^The code IR Device Box 1 learned was not added to <New Model>\.$", since)
    shot(s.args, s.x, "outcome-ir-learn-cancelled")
    s.network.wait_state(lambda st: st["ir-mode"] == "transmit", "the IR device is back in transmit mode",
                         device="172:1")
    s.network.pump(0.5)  # the transmit-mode command is heard before the test's packets are counted
    since = s.mark()
    sent = len(s.network.packets)
    test = s.menu("l", "t", dialog="Test Model - <New Model>")
    s.keys("Return")
    s.status(r"^IR Device Box 1 sent <Operation 1> on all 8 outputs\.$", since, 30)
    shot(s.args, s.x, "outcome-ir-tested")
    s.no_message(since)
    s.network.pump(0.2)
    outputs = [p.split()[4] for p in s.network.packets[sent:] if p.startswith("5C AC 01 C1 ")]
    check(outputs == ["%02X" % c for c in range(8)], "the code went out on outputs 1A to 4B: %r" % outputs)
    s.answer(test, "Escape")
    # An operation without a code (Page > Add Row in the model's codes): the device has nothing to send.
    s.menu("p", "r")
    since = s.mark()
    test = s.menu("l", "t", dialog="Test Model - <New Model>")
    s.keys("alt+s", "Down", "Return")
    s.message(r"^Code test failed\. \| \(Code 39 - TX error: Sequence contains no data", "outcome-ir-test-refused",
              since)
    s.status(r"^The code test of <New Operation> on IR Device Box 1 failed at output 1A \(Code 39 - ", since)
    s.answer(test, "Escape")
    # Nobody at box 9: the learn waits for the device's answer in vain, and says so.
    new_ir_device(s, 9)
    new_ir_model(s, "Right", "Down", "Down", "Down", "Down")
    since = s.mark()
    learn = s.menu("l", "c", dialog="Learn Code - <New Model>")
    s.keys("alt+r")
    s.message(r"^Failed to learn code\. \| \(No response from device\.\)$", "outcome-ir-learn-silent", since,
              timeout=30)
    # The status bar ends on it, not on the queue's line for the commands sent meanwhile.
    check(wait_until(lambda: (s.told.pump(0.1), s.told.status[-1:] == ["IR Device Box 9 learned no code (No "
                                                                       "response from device.)"])[1], 10),
          "the status bar ends on the failed learn: %r" % s.told.status[since[0]:])
    shot(s.args, s.x, "outcome-ir-learn-failed")
    s.answer(learn, "Escape")


def exit_during_update(args, x):
    """Exit while a firmware update runs asks first; No keeps it running, Yes stops it and the program
    ends; the panel keeps its old firmware."""
    # The panel answers every packet of the long update but where the test holds it up: the waits for its
    # answers are as long as a busy machine needs to run the simulated panel, not the short ones of the steps
    # whose devices are silent, and its tries outlast a question answered while it holds.
    s = start(args, x, {"Options": {"RetryDelay": ANSWERING, "Retries": 20}})
    # The update goes on while the questions are open: its many packets are read meanwhile.
    s.network.keep_reading()
    read_panel(s)
    s.select_row(ci.DEVICE_ROW)
    big = os.path.join(x.tmp, "big.s19")
    write_firmware(big, 207, 60000)
    writes = s.network.state()["firmware"]
    # The panel holds up the firmware's twentieth block (the loader, sent first under the same name, has fewer):
    # the update is under way when Exit is chosen, whatever the machine's pace.
    s.network.hold("firmware", 20)
    dialog = s.menu("d", "u", dialog="Update Device Firmware")
    s.keys("alt+f")
    s.x.type_text(big)
    since = s.mark()
    s.answer(dialog)
    held = s.network.wait_held("the firmware")
    x.activate(s.program.window)
    s.menu("f", "x")
    s.message(r"^A transfer is still running: writing firmware 4\.01 build \d+ to Touch Panel Box 2\..*Stop (it|them) and exit\?",
              "outcome-exit-question", since, key="n")
    check(s.program.process.poll() is None, "No keeps the program running")
    # Let go, the update writes on, until the panel holds it up again further on.
    s.network.hold("firmware", held + 20)
    s.network.release()
    s.network.wait_held("the firmware further on", held + 19)
    since = s.mark()
    s.menu("f", "x")
    s.message(r"^A transfer is still running", "outcome-exit-question-again", since, key="y")
    s.message(r"^Save changes", "outcome-exit-save", since, key="n")
    check(s.program.wait_exit(15) == 0, "the program ends")
    s.told.pump(0.2)
    check(any(t.startswith("Stopped the firmware update of Touch Panel Box 2") for t in s.told.status[since[0]:]),
          "the stop is told: %r" % s.told.status[since[0]:])
    s.network.pump(1.0)
    check(s.network.state()["firmware"] == writes + 1, "the panel took the loader only, not the stopped firmware: %r"
          % s.network.state())
    stop_process(s.network.process)


def hang_up(args, x):
    """The serial line hangs up while Load All reads the panel's files: one box, soon after, names every
    transfer the hang-up ended, and the port; the transfers do not wait out their tries one by one."""
    # Long waits for a device that does not answer: a transfer that ended by its tries would take minutes.
    s = start(args, x, {"Options": {"RetryDelay": 2000, "Retries": 10}})
    s.network.keep_reading()
    for i in range(1, 5):
        s.network.fill("FILL%04dDAT_" % i, 60000)
    read_panel(s)
    names = sorted(s.network.state()["files"])
    s.select_row(ci.DEVICE_ROW)
    # The panel holds up the second large file a few blocks in: the read under way waits on it when the line
    # goes, and the files after it wait their turn, whatever the machine's pace.
    current = "FILL0002DAT_"
    s.network.hold(current, 3)
    since = s.mark()
    s.menu("d", "l")
    s.network.wait_held(current)
    s.status(r": reading %s \(\d+ more waiting\)" % current, since)
    s.network.process.kill()
    s.network.process.wait()
    hung_up = time.monotonic()
    # Told well before the first of these transfers could have ended by its tries (2 s, growing, 10 times).
    # A read of a terminal whose other end went fails with EIO, or finds the line hung up, as the kernel
    # has it at that moment: either is the cause.
    s.message(r"^Touch Panel Box 2: .* were not read: the serial port COM1 \(/dev/pts/\d+\) stopped working: "
              r"(the line hung up|Input/output error)\.$", "outcome-hang-up", since, timeout=15)
    print("told %.1f s after the hang-up" % (time.monotonic() - hung_up))
    told = [m for m in s.told.messages[since[1]:]]
    check(len(told) == 1, "one message: %r" % told)
    ended = names[names.index(current):]
    missing = [n for n in ended if n not in told[0]]
    check(len(ended) > 1 and not missing, "the message names every transfer ended: %r, %r" % (missing, told[0]))
    s.status(r"  \d+ of \d+ transfers not done\.$", since, 10)
    s.no_message((since[0], since[1] + 1))
    stop_process(s.program.process)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--shots")
    parser.add_argument("case", nargs="?", help="hang-up: only the serial line hanging up during Load All")
    args = parser.parse_args()
    with XSession(window_manager=True) as x:
        step = "start"
        try:
            if args.case == "hang-up":
                step = "hang-up"
                hang_up(args, x)
                print("passed")
                return 0
            s = start(args, x)
            for step, run in (("read the panel", read_panel), ("all files", all_files),
                              ("hex view", hex_view_follows_lcd_settings), ("files", files),
                              ("reset and format", reset_and_format),
                              ("firmware", firmware), ("settings", settings),
                              # Boxes where nobody answers, searched and read: short waits for them.
                              ("shorter waits", lambda s: s.retry_delay(SILENT)),
                              ("firmware range", firmware_range), ("silence", silence),
                              ("longer waits", lambda s: s.retry_delay(ANSWERING)),
                              ("IR learn and test", ir_learn_and_test),
                              ("line gone", line_gone)):
                run(s)
            stop_process(s.program.process)
            step = "exit during an update"
            exit_during_update(args, x)
        except Failure as e:
            shot(args, x, "failed-outcomes")
            print("FAILED %s: %s" % (step, e))
            return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
