#!/usr/bin/env python3
"""Every dialog, sheet and page of the program under a virtual X display with
a window manager: the picture the X server shows of each window must be the
window as the program drew it, and each window must be wide enough for the
window manager to show its title whole. One display, one run of the gallery
program (app_window_gallery), which opens the windows one after the other.

    windows_on_x.py --gallery PATH --out DIR [--pictures]
    windows_on_x.py --gallery PATH --out DIR --modal
    windows_on_x.py --gallery PATH --out DIR --fields TABLE
    windows_on_x.py --gallery PATH --out DIR --access-keys

Prints how many windows were compared; names every window that differs (its
two pictures are left in DIR) and every title the window manager cuts. With
--modal the same windows open in front of a frame like the main window, and
each modal one is checked with real input instead: clicks on the frame, its
tree and its floating bars change nothing, and a key sent right after each
click reaches the modal window's focused control.
Pictures of the screen taken while the first window, and each of the first
windows that fail, are checked are left in DIR. With --fields every number
field of those windows is typed into (its least and greatest number, one past
each end, a text): the first two must be taken, the others refused by the
field's name, and the fields with their ranges must be those of TABLE.
With --access-keys each window's access keys (a property page's together
with its sheet's buttons) must be marked once, and each label's key, pressed
with real input, must take the keyboard to the field after the label.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import XSession  # noqa: E402

# Fewer than this many windows means the gallery lost some on the way.
AT_LEAST = 140
AT_LEAST_MODAL = 50
AT_LEAST_KEYS = 140

# Openbox with its own theme (Clearlooks, title layout NLIMC, "sans" bold
# 8 pt, as the session starts it) keeps this many pixels of a window's width
# for the window's icon, its three buttons and their paddings (measured: a
# title is cut in its middle once the window is a pixel narrower than its
# text and this). The text gets the rest.
TITLE_ROOM = 129
# Windows whose size is given with them, and why their title may not fit.
TITLE_SIZE_GIVEN = {
    "Test IR model": "186 x 90 dialog units, given with the dialog; its title carries the model's name",
}


# Fields whose check is still open, and why: each is named in the output.
FIELDS_OPEN = {
}


def cut_titles(lines, dpi):
    """The windows whose title the window manager cuts: (name, title, width, width needed)."""
    font = subprocess.run(["fc-match", "-f", "%{file}", "sans:bold"], capture_output=True, text=True).stdout
    widths = {}
    cut = []
    for line in lines:
        width, title, name = line[len("title "):].split("|", 2)
        if name.split(" (")[0].split(":")[0] in TITLE_SIZE_GIVEN:
            continue
        if title not in widths:
            text = title.replace("%", "%%")
            text = "\\" + text if text.startswith("@") else text
            r = subprocess.run(["convert", "-density", str(dpi), "-font", font, "-pointsize", "8", "label:" + text,
                                "-trim", "-format", "%w", "info:"], capture_output=True, text=True)
            widths[title] = int(r.stdout)
        need = widths[title] + TITLE_ROOM
        if int(width) < need:
            cut.append((name, title, int(width), need))
    return cut


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gallery", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--pictures", action="store_true", help="also keep the X server's picture of every window")
    parser.add_argument("--modal", action="store_true", help="check that every modal window blocks the frame behind")
    parser.add_argument("--fields", help="the table of every number field (WINDOW|LABEL|RANGE a line)")
    parser.add_argument("--access-keys", action="store_true", help="check every window's access keys")
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    if args.modal:
        return modal(args)
    if args.access_keys:
        return access_keys(args)
    if args.fields:
        return fields(args)
    command = [args.gallery, args.out]
    if args.pictures:
        pictures = os.path.join(args.out, "screen")
        os.makedirs(pictures)
        command.append(pictures)
    # The largest sheets are taller than the tests' usual screen.
    with XSession(window_manager=True, size="1600x1200") as x:
        # Away from every window, so that no tool tip covers one.
        x.move_mouse(0, 0)
        run = subprocess.run(command, env=dict(x.env, HOME=x.tmp, XDG_RUNTIME_DIR=x.tmp), capture_output=True,
                             text=True, timeout=300)
        screen = subprocess.run(["xdpyinfo"], env=x.env, capture_output=True, text=True).stdout
    sys.stdout.write("".join(line + "\n" for line in run.stdout.splitlines()
                             if not line.startswith("same ") and not line.startswith("title ")))
    if run.returncode == 77:
        print("skipped: " + run.stderr.strip())
        return 77
    m = re.search(r"^compared (\d+) windows, (\d+) differ$", run.stdout, re.M)
    if not m:
        print("the gallery did not finish (status %d):\n%s" % (run.returncode, run.stderr[-2000:]))
        return 1
    compared, differ = int(m.group(1)), int(m.group(2))
    if compared < AT_LEAST:
        print("only %d windows were compared, at least %d are expected" % (compared, AT_LEAST))
        return 1
    if differ or run.returncode != 0:
        print("the pictures of the windows that differ are in " + args.out)
        return 1
    dpi = re.search(r"resolution:\s+(\d+)x", screen)
    check = dpi and all(shutil.which(t) for t in ("convert", "fc-match"))
    if not check:
        print("skipped the titles: no xdpyinfo, convert or fc-match")
        return 77
    titles = [line for line in run.stdout.splitlines() if line.startswith("title ")]
    if len(titles) < AT_LEAST:
        print("only %d titles were told, at least %d are expected" % (len(titles), AT_LEAST))
        return 1
    cut = cut_titles(titles, int(dpi.group(1)))
    for name, title, width, need in cut:
        print("TITLE CUT %s: %r needs a window %d pixels wide, it is %d" % (name, title, need, width))
    return 1 if cut else 0


def fields(args):
    with open(args.fields, encoding="utf-8") as f:
        table = [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]
    with XSession(window_manager=True, size="1600x1200") as x:
        run = subprocess.run([args.gallery, "--fields", args.out], env=dict(x.env, HOME=x.tmp, XDG_RUNTIME_DIR=x.tmp),
                             capture_output=True, text=True, timeout=280)
    with open(os.path.join(args.out, "fields.txt"), "w", encoding="utf-8") as f:
        f.write(run.stdout)
    if run.returncode == 77:
        print("skipped: " + run.stderr.strip())
        return 77
    if not re.search(r"^checked (\d+) number fields, (\d+) wrong$", run.stdout, re.M):
        print("the gallery did not finish (status %d):\n%s" % (run.returncode, run.stderr[-2000:]))
        return 1
    wrong = [line for line in run.stdout.splitlines() if line.startswith("FIELD ") and
             not any(line.startswith("FIELD " + known) for known in FIELDS_OPEN)]
    for line in run.stdout.splitlines():
        if line.startswith("FIELD ") and line not in wrong:
            print("open: " + line)
    for line in wrong:
        print(line)
    found = [line[len("field "):] for line in run.stdout.splitlines() if line.startswith("field ")]
    # A window shown twice (a sheet opened on two objects) lists its fields again: each counts once.
    seen = list(dict.fromkeys(found))
    missing = [f for f in table if f not in seen]
    extra = [f for f in seen if f not in table]
    for f in missing:
        print("NOT FOUND (or another range): " + f)
    for f in extra:
        print("NOT IN THE TABLE: " + f)
    print("%d number fields checked, %d in the table" % (len(seen), len(table)))
    return 1 if wrong or missing or extra else 0


def access_keys(args):
    with XSession(window_manager=True, size="1600x1200") as x:
        run = subprocess.run([args.gallery, "--access-keys", args.out],
                             env=dict(x.env, HOME=x.tmp, XDG_RUNTIME_DIR=x.tmp), capture_output=True, text=True,
                             timeout=280)
    sys.stdout.write(run.stdout)
    if run.returncode == 77:
        print("skipped: " + run.stderr.strip())
        return 77
    m = re.search(r"^checked the access keys of (\d+) windows, (\d+) with problems$", run.stdout, re.M)
    if not m:
        print("the gallery did not finish (status %d):\n%s" % (run.returncode, run.stderr[-2000:]))
        return 1
    checked, failing = int(m.group(1)), int(m.group(2))
    if checked < AT_LEAST_KEYS:
        print("only %d windows were checked, at least %d are expected" % (checked, AT_LEAST_KEYS))
        return 1
    return 1 if failing or run.returncode != 0 else 0


def modal(args):
    with XSession(window_manager=True, size="1600x1200") as x:
        run = subprocess.run([args.gallery, "--modal", args.out], env=dict(x.env, HOME=x.tmp, XDG_RUNTIME_DIR=x.tmp),
                             capture_output=True, text=True, timeout=280)
    sys.stdout.write(run.stdout)
    if run.returncode == 77:
        print("skipped: " + run.stderr.strip())
        return 77
    m = re.search(r"^checked (\d+) modal windows, (\d+) not modal$", run.stdout, re.M)
    if not m:
        print("the gallery did not finish (status %d):\n%s" % (run.returncode, run.stderr[-2000:]))
        return 1
    checked, failing = int(m.group(1)), int(m.group(2))
    if checked < AT_LEAST_MODAL:
        print("only %d modal windows were checked, at least %d are expected" % (checked, AT_LEAST_MODAL))
        return 1
    return 1 if failing or run.returncode != 0 else 0


if __name__ == "__main__":
    sys.exit(main())
