#!/usr/bin/env python3
"""scripts/run.sh as a user runs it, on a virtual X display with a window
manager, with a fresh profile and a private runtime folder (so no server of
the machine's is found).

    run_script.py --repo SOURCE_DIR --kestrune PATH --sim PATH

The set-up step is skipped (KESTRUNE_NO_SETUP=1): the test runs inside a
finished build, which run.sh starts from build/ under the source folder.

Cases:
  - no server and no serial setting: run.sh says so, starts the simulated
    network behind a server on a socket in a private folder, the program
    connects to it (no "Could not connect" box) and the devices sign on;
    they keep their state in $HOME/.local/state/kestrune/network, seeded with
    the content the build made; closing the main window ends run.sh, the
    simulator and its folder; started again with --fresh, the network forgets
    what its devices stored since;
  - --sign-on with no network running, or with a device that is none: run.sh
    says so and fails;
  - --no-sim, KESTRUNE_COM1 set, or the serial connection chosen in the
    profile: no simulator; with --no-sim the program shows its "Could not
    connect" box;
  - KESTRUNE_SERVER at a listening server: run.sh starts no simulator and the
    program talks to that server.
"""

import argparse
import os
import signal
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import SKIP, LineReader, XSession, wait_until  # noqa: E402

MAIN_WINDOW = " - Kestrune$"
BOX = "^Kestrune$"  # the program's message boxes
NOTICE = "run: no network found"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def children(pid):
    """The pids of a process's children."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def cmdline(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return [a.decode(errors="replace") for a in f.read().split(b"\0") if a]
    except OSError:
        return []


def environ(pid):
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            return dict(a.decode(errors="replace").partition("=")[::2] for a in f.read().split(b"\0") if a)
    except OSError:
        return {}


def alive(pid):
    """True while the process exists and is not a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def sims_of(pid, sim):
    """The simulators among a process's children."""
    return [c for c in children(pid) if cmdline(c)[:1] and os.path.basename(cmdline(c)[0]) == os.path.basename(sim)]


def connections(path):
    """How many Unix sockets have this path: the listener and each connection it accepted."""
    with open("/proc/net/unix") as f:
        return sum(1 for line in f.read().splitlines()[1:] if line.split()[-1:] == [path])


class RunScript:
    """scripts/run.sh started in a process group of its own, so that all it starts can be ended."""

    def __init__(self, x, args, env, options=()):
        self.x = x
        self.args = args
        # Nothing of the machine's own settings: the user's only.
        e = {k: v for k, v in x.env.items() if not k.startswith("KESTRUNE_")}
        e.update(env)
        self.process = subprocess.Popen([os.path.join(args.repo, "scripts", "run.sh")] + list(options), env=e,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        self.reader = LineReader(self.process.stdout)
        self.lines = []

    def read_lines(self, timeout=0.1):
        """Every line the script (and the program) wrote so far; waits up to timeout for a first one."""
        line = self.reader.line(timeout)
        while line is not None:
            self.lines.append(line)
            line = self.reader.line(0.01)
        return self.lines

    def said(self, text, timeout=0.0):
        end = time.monotonic() + timeout
        while True:
            if any(text in line for line in self.lines):
                return True
            left = end - time.monotonic()
            if left <= 0:
                return False
            self.read_lines(min(left, 0.5))

    def program(self):
        """The pid of the program run.sh started, once it runs."""
        found = [c for c in children(self.process.pid) if os.path.basename((cmdline(c) or [""])[0]) == "kestrune"]
        return found[0] if found else None

    def main_window(self, timeout=30):
        w = self.x.wait_window(MAIN_WINDOW, timeout)
        check(w, "the main window shows (run.sh said %r)" % self.read_lines())
        return w

    def boxes(self):
        return self.x.windows(BOX)

    def close_main_window(self, window):
        """The window manager's close (Alt+F4): the program ends as Exit ends it."""
        check(not self.boxes(), "no box is open when the main window is closed")
        self.x.activate(window)
        self.x.key("alt+F4")

    def wait_exit(self, timeout=20):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        """Ends the script's process group (what this test started), whatever state it is in."""
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            if self.wait_exit(10) is None:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        else:
            # The script is gone; anything left in its group is ended too.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
        self.process.stdout.close()


def fresh_env(x, name, extra=None):
    """A user with nothing set up: a new home, profile folder, runtime folder and temporary folder."""
    root = os.path.join(x.tmp, name)
    env = {}
    for key, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "runtime"),
                     ("TMPDIR", "tmp")):
        env[key] = os.path.join(root, sub)
        os.makedirs(env[key], mode=0o700)
    env["KESTRUNE_NO_SETUP"] = "1"
    env.update(extra or {})
    return env


def start(x, args, env, options=()):
    return RunScript(x, args, env, options)


def close_boxes(x, run):
    """Enter on each box the program shows, until none is left."""
    while True:
        box = wait_until(run.boxes, 1)
        if not box:
            return
        x.activate(box[0])
        x.key("Return")
        check(wait_until(lambda: box[0] not in run.boxes(), 10), "Enter closes the box")


# ---- cases ----------------------------------------------------------------------------------------


def case_simulated_network(args, x, run_list):
    env = fresh_env(x, "first-start")
    run = start(x, args, env)
    run_list.append(run)
    check(run.said(NOTICE, 15), "run.sh says it starts the simulated network: %r" % run.lines)
    sims = wait_until(lambda: sims_of(run.process.pid, args.sim), 10)
    check(sims and len(sims) == 1, "run.sh runs one simulator: %r" % sims)
    sim = sims[0]
    argv = cmdline(sim)
    check("--server" in argv, "the simulator sits behind a server: %r" % argv)
    socket_path = argv[argv.index("--server") + 1]
    folder = os.path.dirname(socket_path)
    check(os.path.dirname(folder) == env["TMPDIR"], "the socket is in a folder of its own in TMPDIR: %s" % socket_path)
    mode = os.stat(folder).st_mode
    check(stat.S_IMODE(mode) == 0o700 and os.stat(folder).st_uid == os.getuid(),
          "the simulator's folder is private: %o" % stat.S_IMODE(mode))
    check(socket_path in " ".join(run.lines), "run.sh names the socket: %r" % run.lines)
    check(run.said("its devices (CODE:BOX): 172:1 207:2 243:5 72:3", 5), "run.sh names the devices: %r" % run.lines)
    window = run.main_window()
    program = wait_until(run.program, 5)
    check(program, "run.sh runs the program")
    check(environ(program).get("KESTRUNE_SERVER") == socket_path,
          "the program is pointed at the simulator: %r" % environ(program).get("KESTRUNE_SERVER"))
    # The program connects: the simulator's server accepted a connection.
    check(wait_until(lambda: connections(socket_path) >= 2, 15),
          "the program is connected to the simulator (%d sockets)" % connections(socket_path))
    # The program's connection was made; a failure would have shown its box by now. Give it a moment to show.
    check(not wait_until(run.boxes, 3), "no \"Could not connect\" box: %r" % [x.name_of(w) for w in run.boxes()])
    # A device switched off and on from a second terminal signs on; one the network lacks is refused.
    state = os.path.join(env["HOME"], ".local", "state", "kestrune", "network")
    script = os.path.join(args.repo, "scripts", "run.sh")
    e = {k: v for k, v in x.env.items() if not k.startswith("KESTRUNE_")}
    e.update(env)
    refused = subprocess.run([script, "--sign-on", "99:9"], env=e, capture_output=True, text=True, timeout=30)
    check(refused.returncode == 1 and "no device 99:9" in refused.stderr and "72:3" in refused.stderr,
          "run.sh --sign-on 99:9 names the devices there are: %r" % refused.stderr)
    taken = subprocess.run([script, "--sign-on", "72:3"], env=e, capture_output=True, text=True, timeout=30)
    check(taken.returncode == 0, "run.sh --sign-on 72:3: %r" % taken.stderr)

    def signed_on_again():
        with open(os.path.join(state, "varnet-sim.log")) as f:
            return f.read().splitlines().count("sign-on 72:3") >= 2
    check(wait_until(signed_on_again, 10), "the dimmer signs on again when switched off and on")
    run.close_main_window(window)
    status = run.wait_exit()
    check(status == 0, "closing the main window ends run.sh (status %r)" % status)
    check(wait_until(lambda: not alive(sim), 5), "the simulator ends with the program")
    check(not os.path.exists(folder), "the simulator's folder is removed: %s" % folder)
    check(not os.listdir(env["TMPDIR"]), "nothing is left in TMPDIR: %r" % os.listdir(env["TMPDIR"]))
    profile = os.path.join(env["XDG_CONFIG_HOME"], "Orvelion", "Kestrune", "user.reg")
    check(os.path.exists(profile), "the program kept its settings in the fresh profile folder")
    # The devices signed on as the program joined, and keep what they store in the user's state folder.
    with open(os.path.join(state, "varnet-sim.log")) as f:
        log = f.read().splitlines()
    for device in ("207:2", "172:1", "243:5", "72:3"):
        check("sign-on " + device in log, "%s signed on when the program joined: %r" % (device, log))
    logo = os.path.join(state, "207-2", "files", "LOGO____BMP_")
    check(os.path.exists(logo) and os.path.exists(os.path.join(state, "207-2", "eeprom0")),
          "the panel's state is kept, seeded with the content the build made: %r" % os.listdir(state))
    check(not os.path.exists(os.path.join(state, "control")) and not os.path.exists(os.path.join(state, "varnet-sim.pid")),
          "the network's pipe and process id go with it: %r" % os.listdir(state))
    print("first start: simulator at %s, connected, no box, the devices signed on; all ended" % socket_path)

    # The panel lost a file since; --fresh starts the network new again, the file on the panel again.
    os.remove(logo)
    run = start(x, args, env, ["--fresh"])
    run_list.append(run)
    window = run.main_window()
    check(run.said("starts afresh", 5), "run.sh says the network starts afresh: %r" % run.lines)
    check(wait_until(lambda: os.path.exists(logo), 10), "the fresh panel holds its seeded file again")
    run.close_main_window(window)
    check(run.wait_exit() == 0, "closing the main window ends run.sh")
    print("--fresh: the network starts new")


def case_sign_on_without_network(args, x, run_list):
    env = fresh_env(x, "sign-on")
    e = {k: v for k, v in x.env.items() if not k.startswith("KESTRUNE_")}
    e.update(env)
    script = os.path.join(args.repo, "scripts", "run.sh")
    for argv, status, said in ((["--sign-on"], 1, "no simulated network runs"),
                               (["--sign-on", "207:2"], 1, "no simulated network runs"),
                               (["--sign-on", "panel"], 2, "CODE:BOX")):
        r = subprocess.run([script] + argv, env=e, capture_output=True, text=True, timeout=30)
        check(r.returncode == status and said in r.stderr,
              "run.sh %s: status %d, %r" % (" ".join(argv), r.returncode, r.stderr))
    print("--sign-on: refused without a network and for a device that is none")


def case_no_sim(args, x, run_list):
    # Asked not to simulate: the program says there is no server, as it would without the script.
    env = fresh_env(x, "no-sim")
    run = start(x, args, env, ["--no-sim"])
    run_list.append(run)
    window = run.main_window()
    box = wait_until(run.boxes, 15)
    check(box, "the program shows its \"Could not connect\" box")
    check(not sims_of(run.process.pid, args.sim), "no simulator with --no-sim")
    check(not run.said(NOTICE), "run.sh does not offer the simulator: %r" % run.lines)
    close_boxes(x, run)
    run.close_main_window(window)
    status = run.wait_exit()
    check(status == 0, "closing the main window ends run.sh (status %r)" % status)
    check(not os.listdir(env["TMPDIR"]), "nothing is left in TMPDIR: %r" % os.listdir(env["TMPDIR"]))
    print("--no-sim: no simulator, the program's box shown")


def write_serial_profile(env):
    """A profile that chooses the serial connection on COM2 (Options/Connection 2), as File, Options saves it."""
    folder = os.path.join(env["XDG_CONFIG_HOME"], "Orvelion", "Kestrune")
    os.makedirs(folder)
    key = "HKEY_CURRENT_USER\\Software\\Orvelion\\Kestrune\\Options"
    with open(os.path.join(folder, "user.reg"), "w", newline="") as f:
        f.write("REGEDIT4\r\n\r\n[%s]\r\n\"Connection\"=dword:00000002\r\n\"SerialPort\"=dword:00000002\r\n\r\n" % key)


def case_serial_port(args, x, run_list):
    # A serial port named, or the serial connection chosen in the profile: the
    # user has a real network; no simulator is started. (The ports do not exist:
    # the program reports that, which is its business.)
    port = os.path.join(x.tmp, "no-such-port")
    for name, extra, profile in (("KESTRUNE_COM1 set", {"KESTRUNE_COM1": port}, False),
                                 ("serial connection chosen", {"KESTRUNE_COM2": port}, True)):
        env = fresh_env(x, name.replace(" ", "-"), extra)
        if profile:
            write_serial_profile(env)
        run = start(x, args, env)
        run_list.append(run)
        window = run.main_window()
        check(wait_until(run.program, 5), "run.sh runs the program")
        check(not sims_of(run.process.pid, args.sim), "no simulator with the %s" % name)
        check(not run.said(NOTICE, 1), "run.sh does not offer the simulator with the %s: %r" % (name, run.lines))
        # No server and no port: the program says it could not connect. The box comes
        # once the connection has been tried, which can take a while on a loaded machine;
        # closing the main window before it shows would leave the program in the box.
        check(wait_until(run.boxes, 15), "the program says it could not connect")
        # On the serial line a second box may follow a few seconds later (its PC node
        # did not answer): each box is closed as it comes, and the main window again.
        status = None
        for _ in range(4):
            close_boxes(x, run)
            if run.boxes():
                continue
            x.activate(window)
            x.key("alt+F4")
            status = run.wait_exit(8)
            if status is not None:
                break
        check(status == 0, "closing the main window ends run.sh (status %r)" % status)
        print("%s: no simulator" % name)


def case_own_server(args, x, run_list):
    # A server listens where KESTRUNE_SERVER says: run.sh leaves the program to it.
    socket_path = os.path.join(x.tmp, "own-server.sock")
    server = x.start_devices([args.sim, "--server", socket_path, "--quiet"], stdout=subprocess.DEVNULL)
    check(wait_until(lambda: connections(socket_path) >= 1, 10), "our server listens")
    env = fresh_env(x, "own-server", {"KESTRUNE_SERVER": socket_path})
    run = start(x, args, env)
    run_list.append(run)
    window = run.main_window()
    program = wait_until(run.program, 5)
    check(program, "run.sh runs the program")
    check(not sims_of(run.process.pid, args.sim), "run.sh starts no simulator of its own")
    check(not run.said(NOTICE, 1), "run.sh does not offer the simulator: %r" % run.lines)
    check(environ(program).get("KESTRUNE_SERVER") == socket_path, "the program keeps the user's server")
    check(wait_until(lambda: connections(socket_path) >= 2, 15), "the program is connected to our server")
    check(not wait_until(run.boxes, 3), "no \"Could not connect\" box")
    run.close_main_window(window)
    status = run.wait_exit()
    check(status == 0, "closing the main window ends run.sh (status %r)" % status)
    check(server.poll() is None, "our server runs on after the program ends")
    print("KESTRUNE_SERVER: no simulator, the program on our server")


CASES = [case_simulated_network, case_sign_on_without_network, case_no_sim, case_serial_port, case_own_server]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--kestrune", required=True)
    parser.add_argument("--sim", required=True)
    args = parser.parse_args()
    # run.sh starts what build/ under the source folder holds: test only that build.
    started = os.path.join(args.repo, "build", "app", "kestrune")
    if not os.path.exists(started) or not os.path.samefile(started, args.kestrune):
        print("skipped: run.sh starts %s, this build is elsewhere (%s)" % (started, args.kestrune))
        return SKIP
    if not os.path.samefile(os.path.join(args.repo, "build", "tools", "varnet-sim", "varnet-sim"), args.sim):
        print("skipped: this build's simulator is not the one run.sh starts")
        return SKIP
    with XSession(window_manager=True) as x:
        for case in CASES:
            runs = []
            t0 = time.monotonic()
            try:
                case(args, x, runs)
            except Failure as e:
                print("FAILED %s: %s" % (case.__name__, e))
                print("on the screen: %r" % [x.name_of(w) for w in x.windows() if x.name_of(w)])
                picture = os.path.join(os.getcwd(), "run_script-failed.png")
                if x.screenshot(picture):
                    print("the screen: %s" % picture)
                for run in runs:
                    print("run.sh wrote: %r" % run.read_lines())
                return 1
            finally:
                for run in runs:
                    run.stop()
            print("  (%.1f s)" % (time.monotonic() - t0))
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
