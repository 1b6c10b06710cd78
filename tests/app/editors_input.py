#!/usr/bin/env python3
"""The record grids and the DMX scene editor in the real program, under a
virtual X display with a window manager, driven by real key and mouse events
(XTEST, through xdotool), against the simulated network.

    editors_input.py --kestrune PATH --sim PATH --project-tool PATH [--shots DIR]

The program opens a project with a touch panel's name files, dimmer data and
scenes, and an IR device's database. A name is typed into the area-name grid,
a block of channel names is copied and pasted, a dimmer channel's Switch
button and Join rectangle are clicked, an IR component's model is chosen in
the list editor and its carrier switched off, and the project is saved: the
saved files hold exactly these edits. The components grid's Model column is hidden from
the heading's menu, and a drag on the divider after it widens the column before it while Model
stays hidden. In an IR model's operations a code and a lead delay
are typed: each cell shows at once the rebuilt code and the bounded delay that are stored. Then the scene editor opens from the Device menu and the first
channel's slider is dragged: the simulated network hears the panel's level
packets, rising with the drag, and OK with a save stores the last level in the
scene file; a second run that cancels leaves the scene file as it was. On
Edit Scene, an Area and a Preset the spins cannot take are refused by name on
OK, and so when another scene is clicked in the list: the page stays on its
scene with the typed text, and what is typed over it is what is saved.
Last, a name still being typed into a grid is saved by Ctrl+S, and closing
the program with it asks whether to save it.
"""

import argparse
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from real_input import Failure, Program, check, grab, new_window, open_menu, selected_at, shot, run_one  # noqa: E402
from xsession import LineReader, XSession, stop_process, wait_until  # noqa: E402
from outcomes_input import Told  # noqa: E402

PANEL, BOX = 207, 2
# Where things sit in the main window (1200 x 900, placed at 10, 30), in its own coordinates.
WINDOW = (10, 30, 1200, 900)
TREE_PANEL = (85, 165)       # the touch panel's item, the first of the device tree
# Its image: a click there selects the row and gives the tree the keyboard, and never opens the label for
# renaming (as a click on the label of the row already selected does once the tree has the keyboard).
TREE_PANEL_IMAGE = (31, 165)
GRID_ROW1_Y = 162            # the middle of the first row under the grid's heading
GRID_LAST_COLUMN_X = 900     # inside the last column (the name) of a name grid
MENU_SCENE_EDIT = (195, 261)  # "Scene Edit..." in the dropped Device menu
DIMMER_JOIN0_X = 330          # the first Join rectangle of the dimmer grid
DIMMER_SWITCH_X = 810         # the dimmer grid's Switch column
IR_MODEL_X = 590              # the IR components grid's Model column
IR_CARRIER_X = 1070           # its Carrier column
GRID_HEADING_Y = GRID_ROW1_Y - 18       # the middle of a grid's heading row
GRID_HEADING_EDGE_Y = GRID_ROW1_Y - 23  # a line of the heading above its texts: only the cells' dark right edges
IR_LEAD_COLUMN = (655, 905)   # the IR operations grid's Lead Delay column: left and right
IR_CODE_COLUMN = (913, 1190)  # its Code column
# The first channel's slider thumb on the Levels page, in the sheet's own coordinates.
SLIDER1 = (47, 313)
# The Edit Scene page, in the sheet's own coordinates: the scene list's first row (its Name column), the height of
# a row, and the Name, Area and Preset fields.
SCENE_LIST_ROW1 = (200, 66)
SCENE_LIST_ROW_HEIGHT = 15


def SCENE_FIELDS_AREA(sx, sy):
    return sx + 470, sy + 50, 150, 70


def tool(args, *argv):
    r = subprocess.run([args.project_tool] + [str(a) for a in argv], capture_output=True, text=True)
    check(r.returncode == 0, "the project tool %s: %s" % (argv[0], r.stderr.strip()))
    return r.stdout.strip()


def file_bytes(args, project, name, code=PANEL, box=BOX):
    return bytes.fromhex(tool(args, "dump", project, code, box, name))


def names_of(data):
    """A name file's entries: (first, second, text) per record, in file order."""
    count = int.from_bytes(data[0:2], "big")
    out = []
    for i in range(count):
        r = 2 + 8 * i
        first, second, offset, length = (int.from_bytes(data[r + k:r + k + 2], "big") for k in (0, 2, 4, 6))
        out.append((first, second, data[offset:offset + length - 1].decode("latin-1")))
    return out


def scene_levels(data, number):
    """{channel: level} of one scene of a scene data file: a 12-byte header, the offset
    table, and records of number (3 bytes), area, preset, a 32-bit block mask and per
    block present a 16-bit channel mask followed by the level of each channel in it."""
    count = int.from_bytes(data[10:12], "big")
    for i in range(count):
        p = int.from_bytes(data[12 + 2 * i:14 + 2 * i], "big")
        if int.from_bytes(data[p:p + 3], "big") != number:
            continue
        blocks = int.from_bytes(data[p + 7:p + 11], "big")
        q = p + 11
        levels = {}
        for b in range(32):
            if not blocks & (1 << b):
                continue
            mask = int.from_bytes(data[q:q + 2], "big")
            q += 2
            for bit in range(16):
                if mask & (1 << bit):
                    levels[16 * b + 1 + bit] = data[q]
                    q += 1
        return levels
    return None


def scene_fields(data):
    """{scene number: (area, preset)} of a scene data file (see scene_levels)."""
    count = int.from_bytes(data[10:12], "big")
    out = {}
    for i in range(count):
        p = int.from_bytes(data[12 + 2 * i:14 + 2 * i], "big")
        out[int.from_bytes(data[p:p + 3], "big")] = (int.from_bytes(data[p + 3:p + 5], "big"),
                                                      int.from_bytes(data[p + 5:p + 7], "big"))
    return out


class Network:
    """The simulated devices behind the server's socket, with every packet they hear."""

    def __init__(self, x, args, socket):
        self.process = x.start_devices([args.sim, "--server", socket], stdout=subprocess.PIPE)
        self.reader = LineReader(self.process.stdout)
        check(self.reader.line(10) == socket, "the simulated network serves at its socket")
        self.reader.line(5)  # the hint how to start the program

    def packets(self, quiet_for=1.0, timeout=10):
        """Every packet heard until the network is quiet for a while."""
        heard = []
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            line = self.reader.line(quiet_for)
            if line is None:
                break
            if line.startswith("<- "):
                heard.append(bytes.fromhex(line[3:].replace(" ", "")))
        return heard


def start(args, x, project, title="editors"):
    """The program opening project (titled title) at its start, placed where the cases expect it."""
    program = Program(x, args, profile={"Options": {"ReloadProjectOnStart": 1},
                                        "Recent File List": {"File1": project}}, env={"KESTRUNE_DEBUG": "1"})
    program.told = Told(program)

    def drain():  # the error output is read all along, so that the program never waits on a full pipe
        while program.process.poll() is None:
            program.told.pump(0.2)
    threading.Thread(target=drain, daemon=True).start()
    check(program.wait_title(r"^%s(\.qnp)? - Kestrune$" % title), "the project opens: %r" % program.title())
    x.xdo("windowsize", "--sync", program.window, WINDOW[2], WINDOW[3])
    x.xdo("windowmove", "--sync", program.window, WINDOW[0], WINDOW[1])
    x.wait_placed(program.window)
    x.activate(program.window)
    x.wait_still(program.window)
    return program


def at(x, program, point):
    gx, gy, _, _ = x.geometry(program.window)
    return gx + point[0], gy + point[1]


def save(x, program, project):
    # The save writes a new file and puts it in the project's place: a new inode once it is whole.
    before = os.stat(project).st_ino
    x.activate(program.window)
    x.key("ctrl+s")
    check(wait_until(lambda: os.stat(project).st_ino != before, 10), "Ctrl+S saves the project")


def select_panel(x, program):
    x.click(*at(x, program, TREE_PANEL_IMAGE))
    check(wait_until(lambda: selected_at(x, program, TREE_PANEL), 10), "the touch panel is selected in the tree")


def show_file(x, program, downs):
    """Selects the touch panel in the tree, opens it and goes down to its n-th file."""
    select_panel(x, program)
    x.key("KP_Add")  # opens the item and stays on it (Right would go on to its first child)
    for _ in range(downs):
        x.key("Down")
    row = (TREE_PANEL[0], TREE_PANEL[1] + 16 * downs)
    check(wait_until(lambda: selected_at(x, program, row), 10), "the panel's file %d is selected" % downs)
    x.wait_still(program.window)


def around(point, width=40, height=14):
    return point[0] - width // 2, point[1] - height // 2, width, height


def click_changes(x, point, area=None, what="the click shows"):
    """A click, and the picture around the point (or in the area) changes for it."""
    area = area or around(point)
    before = x.pixels(*area)
    x.click(*point)
    check(wait_until(lambda: x.pixels(*area) != before, 10), what)
    x.wait_still(area)


def grid_cell(x, program, row, column_x=GRID_LAST_COLUMN_X):
    """The screen point of a data row of the shown grid (rows count from 1)."""
    return at(x, program, (column_x, GRID_ROW1_Y + 18 * (row - 1)))


def edit_names(args, x, program, project):
    # The area names: the third name retyped.
    show_file(x, program, 1)
    x.click(*grid_cell(x, program, 3))
    x.type_text("Patio")
    x.wait_still(program.window)
    shot(args, x, "editors-area-name-typed")
    x.key("Return")
    # The channel names: the first two names copied over the last two.
    show_file(x, program, 2)
    x.click(*grid_cell(x, program, 1))
    x.xdo("keydown", "shift")
    x.click(*grid_cell(x, program, 2))
    x.xdo("keyup", "shift")
    x.key("ctrl+c")
    x.click(*grid_cell(x, program, 3))
    pasted = around(grid_cell(x, program, 3), 200, 30)
    before = x.pixels(*pasted)
    x.key("ctrl+v")
    check(wait_until(lambda: x.pixels(*pasted) != before, 10), "the names are pasted")
    x.wait_still(program.window)
    shot(args, x, "editors-channel-names-pasted")
    save(x, program, project)
    areas = names_of(file_bytes(args, project, "A_NAMES_DAT_"))
    check(areas == [(1, 0, "Ground floor"), (2, 0, "First floor"), (3, 0, "Patio")],
          "the typed area name is saved: %r" % areas)
    channels = names_of(file_bytes(args, project, "CHNAMES_DAT_"))
    check(channels == [(1, 0, "Stage wash"), (1, 1, "Front spots"), (1, 2, "Stage wash"), (2, 0, "Front spots")],
          "the pasted channel names are saved: %r" % channels)


def dimmer_record(data, index):
    """Channel record i of the dimmer file: 32 bytes after the 50-byte header."""
    return data[50 + 32 * index:82 + 32 * index]


def toggle_dimmer_and_choose_ir_model(args, x, program, project):
    # The dimmer grid: the first channel's Switch button and the first of its Join rectangles.
    before = file_bytes(args, project, "DIMMER__SYS_")
    show_file(x, program, 5)
    click_changes(x, grid_cell(x, program, 1, DIMMER_SWITCH_X), what="the Switch click shows in its cell")
    click_changes(x, grid_cell(x, program, 1, DIMMER_JOIN0_X), what="the Join click shows in its rectangle")
    shot(args, x, "editors-dimmer-toggled")
    # The IR components: the projector's model chosen in the list editor, its carrier switched off.
    select_panel(x, program)
    grid = x.pixels(*WINDOW)
    x.key("End", "KP_Add", "Down", "Down")  # the IR device, opened, its Components item
    check(wait_until(lambda: x.pixels(*WINDOW) != grid, 10), "the IR device's components show")
    x.wait_still(program.window)
    model = grid_cell(x, program, 2, IR_MODEL_X)
    # The first click focuses the cell, the second opens the list.
    click_changes(x, model, what="the click focuses the model's cell")
    # Apart by more than the double-click time, for the next to be a second click and not a double click.
    time.sleep(0.4)
    listed = (model[0] - 150, model[1] - 10, 300, 200)
    click_changes(x, model, listed, "the second click opens the list of models")
    shot(args, x, "editors-ir-model-list")
    opened = x.pixels(*listed)
    x.key("Down", "Return")
    check(wait_until(lambda: x.pixels(*listed) != opened, 10), "the model is chosen and the list closes")
    x.wait_still(listed)
    click_changes(x, grid_cell(x, program, 2, IR_CARRIER_X), what="the Carrier click shows in its cell")
    shot(args, x, "editors-ir-components")
    save(x, program, project)
    after = file_bytes(args, project, "DIMMER__SYS_")
    first = dimmer_record(after, 0)
    check(first[8] == dimmer_record(before, 0)[8] | 0x20, "the Switch click sets the switch bit: %02x" % first[8])
    check(first[9] == dimmer_record(before, 0)[9] & 0xFE, "the Join click clears join 1: %02x" % first[9])
    check(first[:8] + first[10:] == dimmer_record(before, 0)[:8] + dimmer_record(before, 0)[10:],
          "the rest of the record is unchanged")
    check(all(dimmer_record(after, i) == dimmer_record(before, i) for i in range(1, 64)),
          "the other channels are unchanged")
    components = tool(args, "components", project).splitlines()
    check(components == ["Television|Lounge TV|0|1|1", "Projector|Blu-ray Player|3|1|0"],
          "the chosen model and the carrier are saved: %r" % components)


def heading_widths(x, program):
    """The widths of the shown grid's heading cells, from their dark right edges, as far as the
    window shows them whole (the grid's own left edge is at 209 in the window's coordinates)."""
    gx, gy, width, _ = x.geometry(program.window)
    row = grab(x, gx + 210, gy + GRID_HEADING_EDGE_Y, width - 220, 1)[0]
    edges = [209] + [210 + i for i, (r, g, b) in enumerate(row) if max(r, g, b) < 100]
    return [b - a for a, b in zip(edges, edges[1:])]


def hide_ir_model_column(args, x, program):
    # The components grid is shown: No., Component, Model, Output, Power Type (and Carrier).
    shown = heading_widths(x, program)[:5]
    check(len(shown) == 5, "the components grid shows its columns: %r" % shown)
    before = program.windows()
    x.click(*at(x, program, (IR_MODEL_X, GRID_HEADING_Y)), button=3)
    menu = new_window(x, program, before, 10)
    check(menu, "a right click on the heading opens the column menu")
    x.wait_still(menu)
    shot(args, x, "editors-ir-column-menu")
    x.key("Down", "Down", "Return")  # Component, Model
    hidden = shown[:2] + shown[3:]
    check(wait_until(lambda: heading_widths(x, program)[:4] == hidden, 10),
          "Model is hidden from the heading's menu: %r" % heading_widths(x, program))
    x.wait_still(program.window)
    shot(args, x, "editors-ir-model-hidden")
    # The divider after the hidden column, at Output's left edge: the drag widens Component.
    divider = 209 + hidden[0] + hidden[1] + 2
    x.drag(*at(x, program, (divider, GRID_HEADING_Y)), *at(x, program, (divider + 70, GRID_HEADING_Y)))
    check(wait_until(lambda: heading_widths(x, program)[:4] != hidden, 10), "the drag on the divider shows")
    x.wait_still(program.window)
    shot(args, x, "editors-ir-divider-dragged")
    after = heading_widths(x, program)[:4]
    check(after[0] == hidden[0] and after[2:] == hidden[2:],
          "Model stays hidden and the other columns keep their widths: %r -> %r" % (hidden, after))
    check(abs(after[1] - (hidden[1] + 70)) <= 3, "the drag widens Component: %r -> %r" % (hidden, after))


def edit_ir_operations(args, x, program, project):
    """A code typed in lower case without leading zeros and a lead delay beyond its range: each cell
    shows at once what is stored (the code rebuilt, the delay bounded), as it shows when drawn anew."""
    select_panel(x, program)
    grid = x.pixels(*WINDOW)
    # The IR device is open from the components' step: its last item, Models, opened, and its first model.
    x.key("End", "KP_Add", "Down")
    check(wait_until(lambda: x.pixels(*WINDOW) != grid, 10), "the first model's operations show")
    x.wait_still(program.window)
    for column, typed, name in ((IR_CODE_COLUMN, "0000 6d 22 1", "code"), (IR_LEAD_COLUMN, "70001", "lead")):
        cell = grid_cell(x, program, 1, (column[0] + column[1]) // 2)
        gx, gy, _, _ = x.geometry(program.window)
        area = (gx + column[0] + 1, cell[1] - 7, column[1] - column[0] - 2, 15)
        # The first click focuses the cell, the second (apart by more than a double click) opens its editor.
        click_changes(x, cell, area, "the click focuses the %s cell" % name)
        time.sleep(0.7)
        click_changes(x, cell, area, "the second click opens the %s cell's editor" % name)
        x.key("ctrl+a")
        x.type_text(typed)
        x.key("Return")
        shown = x.wait_still(area)
        shot(args, x, "editors-ir-%s-edited" % name)
        # A click on the next row and back draws the cell anew.
        click_changes(x, grid_cell(x, program, 2, (column[0] + column[1]) // 2), area,
                      "a click on the next row moves the focus from the %s cell" % name)
        click_changes(x, cell, area, "a click back focuses the %s cell" % name)
        check(shown == x.wait_still(area), "the edited %s cell showed what it holds at once" % name)
    save(x, program, project)
    operations = tool(args, "operations", project).splitlines()
    check(operations[0] == "Power|65535|0000 006D 0022 0001",
          "the rebuilt code and the bounded delay are saved: %r" % operations)


def open_scene_editor(x, program):
    select_panel(x, program)
    before = program.windows()
    open_menu(x, program, "d")
    x.click(*at(x, program, MENU_SCENE_EDIT))
    sheet = wait_until(lambda: [w for w in program.windows() if w not in before and
                                x.name_of(w) == "DMX Scene Edit"], 10)
    check(sheet, "Device, Scene Edit... opens the scene editor")
    check(x.wait_active(sheet[0]), "the scene editor has the keyboard")
    x.wait_still(sheet[0])
    return sheet[0]


def level_packets(packets):
    """(channel, level, packet) of each channel-level packet: with the Varnet2 box off (a
    fresh profile) the panel gets the first-generation form 5C code box 92 channel level 02."""
    return [(p[4], p[5], p) for p in packets if len(p) >= 7 and p[0] == 0x5C and p[3] == 0x92 and p[6] == 0x02]


def move_slider(args, x, program, network, project, confirm):
    before = file_bytes(args, project, "SCENE001SCN_")
    network.packets(0.5, 3)  # what the start and the tree said
    sheet = open_scene_editor(x, program)
    sx, sy, _, _ = x.geometry(sheet)
    x.drag(sx + SLIDER1[0], sy + SLIDER1[1], sx + SLIDER1[0], sy + SLIDER1[1] - 100, steps=6)
    x.wait_still(sheet)
    shot(args, x, "editors-scene-slider-" + ("ok" if confirm else "cancel"))
    heard = network.packets()
    sent = level_packets(heard)
    check(len(sent) >= 2, "the drag sends level packets: %r" % [p.hex() for p in heard])
    check(all(p[1] == PANEL and p[2] == BOX for _, _, p in sent),
          "the packets are for the panel: %r" % [p.hex() for _, _, p in sent])
    check(all(channel == 1 for channel, _, _ in sent), "the packets are for channel 1: %r" % sent)
    levels = [level for _, level, _ in sent]
    check(levels == sorted(levels) and levels[-1] > 20, "the level rises with the drag: %r" % levels)
    x.key("Return" if confirm else "Escape")
    check(wait_until(lambda: sheet not in program.windows(), 10), "the sheet closes")
    save(x, program, project)
    after = file_bytes(args, project, "SCENE001SCN_")
    if confirm:
        stored = scene_levels(after, 1)
        check(stored and stored[1] == levels[-1], "OK stores the last level sent: %d, stored %r" % (levels[-1], stored))
        check({c: v for c, v in stored.items() if c != 1} == {c: v for c, v in scene_levels(before, 1).items() if c != 1},
              "the other channels keep their levels")
    else:
        check(after == before, "Cancel leaves the scene file as it was")
    return levels[-1]


def refused(x, program, told, sheet, keys, text, what):
    """Keys typed into a field of the sheet, then Return (OK): one box says the text, and the sheet stays with
    the keyboard on the field."""
    since = len(told.messages)
    before = program.windows()
    x.key(*keys[:-1])
    x.type_text(keys[-1])
    x.key("Return")
    box = wait_until(lambda: [w for w in program.windows() if w not in before and x.name_of(w) == "Kestrune"], 10)
    check(box, what + ": a box says why")
    check(wait_until(lambda: told.messages[since:] == [text], 5),
          "%s: the box says %r, not %r" % (what, text, told.messages[since:]))
    x.activate(box[0])
    x.key("Return")
    check(wait_until(lambda: box[0] not in program.windows(), 10), what + ": the box closes")
    check(sheet in program.windows() and x.wait_active(sheet, 10), what + ": the sheet stays")


def capture_closes_on_ok(args, x, program, sheet, told):
    """Channel Select, Capture Scene: Capture Properties opens with its fields empty, and OK closes it
    as it is, without a box: nothing reads those fields. The sheet then goes round to Levels again."""
    x.key("ctrl+Tab", "ctrl+Tab")  # Levels, Edit Scene, Channel Select
    x.wait_still(sheet)
    since = len(told.messages)
    before = program.windows()
    x.key("alt+p")
    found = wait_until(lambda: [w for w in program.windows() if w not in before and
                                x.name_of(w) == "Capture Properties"], 10)
    check(found, "Capture Scene opens Capture Properties")
    dialog = found[0]
    check(x.wait_active(dialog), "Capture Properties has the keyboard")
    x.wait_still(dialog)
    shot(args, x, "editors-capture-properties")
    x.key("Return")
    check(wait_until(lambda: dialog not in program.windows(), 10), "OK closes Capture Properties with its fields empty")
    check(x.wait_active(sheet), "the sheet has the keyboard again")
    check(told.messages[since:] == [], "no box came: %r" % told.messages[since:])
    x.key("ctrl+Tab")  # round to Levels
    x.wait_still(sheet)


def refuse_scene_fields(args, x, program, project, told):
    """Edit Scene: an Area of 70000 and a Preset of 0 (the spins take 1 to 65535) are refused by name on OK,
    the keyboard left on each; what is then typed over them is what the saved scene holds."""
    before = scene_fields(file_bytes(args, project, "SCENE001SCN_"))
    sheet = open_scene_editor(x, program)
    capture_closes_on_ok(args, x, program, sheet, told)
    x.key("ctrl+Tab")  # from Levels, where the last OK left the sheet, to Edit Scene
    x.wait_still(sheet)
    refused(x, program, told, sheet, ["alt+a", "70000"],
            'Edit Scene: the Area "70000" is not a number it can take (1 to 65535). Nothing was changed.',
            "Area 70000")
    shot(args, x, "editors-scene-area-refused")
    x.type_text("7")
    refused(x, program, told, sheet, ["alt+r", "0"],
            'Edit Scene: the Preset "0" is not a number it can take (1 to 65535). Nothing was changed.',
            "Preset 0")
    x.type_text("9")
    x.key("Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "OK closes the sheet once every field reads")
    save(x, program, project)
    after = scene_fields(file_bytes(args, project, "SCENE001SCN_"))
    changed = {n: v for n, v in after.items() if before.get(n) != v}
    check(list(changed.values()) == [(7, 9)], "the shown scene holds what the fields showed, no other scene "
          "changed: %r (before %r)" % (changed, before))


def refused_by_click(x, program, told, sheet, point, text, what):
    """A click on a point of the sheet: one box says the text, and once it is answered the sheet has the keyboard."""
    since = len(told.messages)
    before = program.windows()
    x.click(*point)
    box = wait_until(lambda: [w for w in program.windows() if w not in before and x.name_of(w) == "Kestrune"], 10)
    check(box, what + ": a box says why")
    check(wait_until(lambda: told.messages[since:] == [text], 5),
          "%s: the box says %r, not %r" % (what, text, told.messages[since:]))
    x.activate(box[0])
    x.key("Return")
    check(wait_until(lambda: box[0] not in program.windows(), 10), what + ": the box closes")
    check(sheet in program.windows() and x.wait_active(sheet, 10), what + ": the sheet stays")


def scene_switch_refuses(args, x, program, project, told):
    """Edit Scene, scene 1: an Area of 70000 and a Preset of 0 typed, then scene 2 clicked in the scene list: a box
    names the Area and the page stays on scene 1 with the keyboard on the Area; 8 typed over it and scene 2 clicked
    again: the Preset is named; 11 typed, scene 2 clicked and scene 1 again, and OK: the saved scene 1 holds area 8
    and preset 11, and no other scene changed."""
    before = scene_fields(file_bytes(args, project, "SCENE001SCN_"))
    sheet = open_scene_editor(x, program)  # on Edit Scene, scene 1: where the last OK left it
    sx, sy, _, _ = x.geometry(sheet)
    second = (sx + SCENE_LIST_ROW1[0], sy + SCENE_LIST_ROW1[1] + SCENE_LIST_ROW_HEIGHT)
    first = (sx + SCENE_LIST_ROW1[0], sy + SCENE_LIST_ROW1[1])
    x.key("alt+a")
    x.type_text("70000")
    x.key("Tab")  # on to the Preset, its text selected
    x.type_text("0")
    x.wait_still(sheet)
    shot(args, x, "editors-scene-switch-typed")
    refused_by_click(x, program, told, sheet, second,
                     'Edit Scene: the Area "70000" is not a number it can take (1 to 65535). Nothing was changed.',
                     "Area 70000, scene 2 clicked")
    x.wait_still(sheet)
    shot(args, x, "editors-scene-switch-area-refused")
    x.type_text("8")
    refused_by_click(x, program, told, sheet, second,
                     'Edit Scene: the Preset "0" is not a number it can take (1 to 65535). Nothing was changed.',
                     "Preset 0, scene 2 clicked")
    x.type_text("11")
    since = len(told.messages)
    for point in (second, first):
        shown = x.pixels(*SCENE_FIELDS_AREA(sx, sy))
        x.click(*point)
        check(wait_until(lambda: x.pixels(*SCENE_FIELDS_AREA(sx, sy)) != shown, 10), "the click shows another scene")
        x.wait_still(sheet)
    shot(args, x, "editors-scene-switch-back")
    check(told.messages[since:] == [], "no box once every field reads: %r" % told.messages[since:])
    x.key("alt+a", "Return")
    check(wait_until(lambda: sheet not in program.windows(), 10), "OK closes the sheet with no box")
    check(told.messages[since:] == [], "OK says nothing: %r" % told.messages[since:])
    save(x, program, project)
    after = scene_fields(file_bytes(args, project, "SCENE001SCN_"))
    changed = {n: v for n, v in after.items() if before.get(n) != v}
    check(changed == {1: (8, 11)}, "scene 1 holds what its fields showed, no other scene changed: %r (before %r)" % (
        changed, before))


def typed_name_kept_on_save_and_close(args, x, program, project, told):
    """A name typed into the area-name grid and not yet entered is part of the project when it is saved with
    Ctrl+S, after which the grid keeps the keyboard (Down and typing edit the next row), and when the program is
    closed with Alt+F4, which then asks whether to save it: Yes saves it."""
    show_file(x, program, 1)
    x.click(*grid_cell(x, program, 2))
    x.type_text("Terrace")
    x.wait_still(program.window)
    shot(args, x, "editors-name-typed-before-save")
    save(x, program, project)
    areas = names_of(file_bytes(args, project, "A_NAMES_DAT_"))
    check(areas[1] == (2, 0, "Terrace"), "Ctrl+S saves the name still being typed: %r" % areas)
    x.key("Down")
    x.type_text("Porch")
    x.wait_still(program.window)
    since = len(told.messages)
    before = program.windows()
    x.key("alt+F4")
    box = wait_until(lambda: [w for w in program.windows() if w not in before and x.name_of(w) == "Kestrune"], 10)
    check(box, "closing with a name still being typed asks first")
    check(wait_until(lambda: told.messages[since:] == ["Save changes to editors.qnp?"], 5),
          "the box asks to save: %r" % told.messages[since:])
    x.wait_still(box[0])
    shot(args, x, "editors-close-asks-to-save")
    x.activate(box[0])
    x.key("Return")  # Yes
    check(program.wait_exit() == 0, "the program ends once the project is saved")
    areas = names_of(file_bytes(args, project, "A_NAMES_DAT_"))
    check(areas[2] == (3, 0, "Porch"), "the name still being typed at the close is saved: %r" % areas)


def run(args, x):
    socket = os.path.join(x.tmp, "server.sock")
    network = Network(x, args, socket)
    project = os.path.join(x.tmp, "editors.qnp")
    tool(args, "make", project)
    program = start(args, x, project)
    edit_names(args, x, program, project)
    toggle_dimmer_and_choose_ir_model(args, x, program, project)
    hide_ir_model_column(args, x, program)
    edit_ir_operations(args, x, program, project)
    move_slider(args, x, program, network, project, confirm=False)
    move_slider(args, x, program, network, project, confirm=True)
    refuse_scene_fields(args, x, program, project, program.told)
    scene_switch_refuses(args, x, program, project, program.told)
    typed_name_kept_on_save_and_close(args, x, program, project, program.told)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--project-tool", required=True)
    return run_one(parser, "editors", run)


if __name__ == "__main__":
    sys.exit(main())
