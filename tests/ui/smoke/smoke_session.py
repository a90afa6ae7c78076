"""The program on a virtual X screen, driven as a user would drive it.

A SmokeSession starts Xvfb and a fresh set of folders, starts the program,
photographs its window with xwd (pictures go to the output folder), presses
keys and types with xdotool, and ends the program with SIGTERM. Each scenario
is a script of its own that opens a session:

    with SmokeSession(sys.argv[1], "segment-table") as s:
        s.start("DemoMode", "English")
        s.keys("F2", "F9")
        shot = s.photograph("segment-table.png")
        s.stop()

Needs Xvfb, xdotool, xwd and netpbm (xwdtopnm, pnmtopng); key_texts needs
the accessibility bus and Debian's pyatspi (python3-pyatspi).
"""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

# The bevels of a channel window are shades of its frame colour: the active
# frame (216, 212, 200) has inner light lines 25 above it; the others
# (130, 127, 120, the graph area's own colour) have 155, 152, 145.
ACTIVE_FRAME_LIGHT = (241, 237, 225)
GRAPH_AREA = (130, 127, 120)
PLOT_BACKGROUND = (15, 15, 15)
TRACE = (127, 255, 127)  # the first trace colour
STATUS_CELL = (172, 169, 160)
WARNING_CELL = (176, 111, 104)
SOFT_KEY_WIDTH = 120
TITLE_END = r"\(Demo Mode\)"


class Picture:
    def __init__(self, ppm):
        parts = []
        pos = 0
        # Header: magic, width, height, maxval, separated by whitespace.
        while len(parts) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not ppm[pos:pos + 1].isspace():
                pos += 1
            parts.append(ppm[start:pos])
        if parts[0] != b"P6" or parts[3] != b"255":
            raise ValueError("not an 8-bit PPM picture")
        self.width, self.height = int(parts[1]), int(parts[2])
        self.data = ppm[pos + 1:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def region(self, x0, y0, x1, y1):
        return b"".join(self.data[3 * (y * self.width + x0):3 * (y * self.width + x1)] for y in range(y0, y1))

    def count(self, colour, x0, y0, x1, y1):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if self.pixel(x, y) == colour)


# Run by the system's Python, which has pyatspi: the showing widgets of one
# process as [name, description, enabled, checkable, checked] rows, in the
# accessibility tree's order. Checkable is the state where the bridge
# exports it, else told by a check box or radio button role.
_SHOWING_WIDGETS = r"""
import json, sys, pyatspi
CHECK_ROLES = (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
def walk(node, found):
    for child in node:
        if child is not None:
            state = child.getState()
            if not state.contains(pyatspi.STATE_SHOWING):
                continue
            if child.name:
                found.append([child.name, child.description, state.contains(pyatspi.STATE_ENABLED),
                              state.contains(pyatspi.STATE_CHECKABLE) or child.getRole() in CHECK_ROLES,
                              state.contains(pyatspi.STATE_CHECKED)])
            walk(child, found)
found = []
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.get_process_id() == int(sys.argv[1]):
        walk(app, found)
print(json.dumps(found))
"""


# Likewise, every showing widget with its depth in the tree, role, name,
# text (None when it has none) and place on the screen:
# [depth, role, name, text, x, y, width, height].
_SHOWING_TREE = r"""
import json, sys, pyatspi
def walk(node, depth, found):
    for child in node:
        if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
            try:
                text = child.queryText().getText(0, -1)
            except Exception:  # no text interface
                text = None
            try:
                box = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                place = [box.x, box.y, box.width, box.height]
            except Exception:  # not on the screen
                place = [0, 0, 0, 0]
            found.append([depth, child.getRoleName(), child.name, text] + place)
            walk(child, depth + 1, found)
found = []
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.get_process_id() == int(sys.argv[1]):
        walk(app, 0, found)
print(json.dumps(found))
"""


def run(args, env, **kw):
    return subprocess.run(args, env=env, check=True, capture_output=True, **kw)


def wait_for(what, check, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = check()
        if result:
            return result
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def traced_columns(shot, x0, y0, x1, y1, colour=TRACE):
    return sum(1 for x in range(x0, x1) if any(shot.pixel(x, y) == colour for y in range(y0, y1)))


class SmokeSession:
    """Xvfb, fresh ZL2650_HOME and XDG folders, and at most one running program."""

    def __init__(self, program, name, out=None, screen="1280x1024"):
        self.program = program
        self.screen = screen
        self.name = name
        self.out = out or os.environ.get("ZL2650_TEST_OUTPUT") or tempfile.gettempdir()
        os.makedirs(self.out, exist_ok=True)
        self.scratch = tempfile.mkdtemp(prefix="zl2650-smoke-")
        self.home = os.path.join(self.scratch, "home")
        self.xvfb = None
        self.app = None
        self.log = None
        self.wid = None
        self.starts = 0
        self.accessible = False
        self.title_end = TITLE_END  # the main window's title ends so in the interface's language

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.screen + "x24", "-nolisten", "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            display = ":" + f.readline().strip()
        self.env = dict(os.environ)
        for folder in ("home", "config", "data", "runtime"):
            os.makedirs(os.path.join(self.scratch, folder), mode=0o700)
        self.env.update({
            "DISPLAY": display,
            "QT_QPA_PLATFORM": "xcb",
            "ZL2650_HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.scratch, "config"),
            "XDG_DATA_HOME": os.path.join(self.scratch, "data"),
            "XDG_RUNTIME_DIR": os.path.join(self.scratch, "runtime"),
        })
        return self

    def __exit__(self, *exc):
        if self.app is not None:
            self.app.kill()
            self.app.wait()
        if self.log is not None:
            self.log.close()
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.scratch, ignore_errors=True)
        return False

    def window(self):
        found = subprocess.run(["xdotool", "search", "--name", self.title_end + "$"], env=self.env,
                               capture_output=True, text=True)
        ids = found.stdout.split()
        return ids[0] if found.returncode == 0 and ids else None

    def start(self, *switches):
        """Starts the program and waits for its demo title (the connect event)."""
        suffix = "" if self.starts == 0 else "-%d" % self.starts
        self.starts += 1
        self.log = open(os.path.join(self.out, "%s-smoke%s.log" % (self.name, suffix)), "w")
        env = dict(self.env)
        if self.accessible:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.app = subprocess.Popen([self.program, *switches], env=env, stdout=self.log,
                                    stderr=subprocess.STDOUT)
        self.wid = wait_for("the main window's title", self.window, 60)
        return self.wid

    def wait_ready(self, seconds=30):
        """Waits for the active frame, a trace across the plot and a ready status bar."""
        def settled():
            shot = self.photograph(self.name + ".png")
            graph_w = shot.width - SOFT_KEY_WIDTH
            frame = shot.count(ACTIVE_FRAME_LIGHT, 0, 20, graph_w, shot.height - 30)
            warning = shot.count(WARNING_CELL, 0, shot.height - 20, graph_w, shot.height)
            x0, x1 = 60, graph_w - 40
            traced = traced_columns(shot, x0, 45, x1, shot.height - 70)
            ready = frame > 0.8 * graph_w + 0.5 * shot.height and warning == 0 and traced > 0.9 * (x1 - x0)
            return shot if ready else None

        return wait_for("the active channel's frame, its trace and a ready status bar", settled, seconds)

    def photograph(self, name):
        xwd = run(["xwd", "-silent", "-id", self.wid], self.env).stdout
        ppm = run(["xwdtopnm"], self.env, input=xwd).stdout
        png = run(["pnmtopng"], self.env, input=ppm).stdout
        with open(os.path.join(self.out, name), "wb") as f:
            f.write(png)
        return Picture(ppm)

    def focus(self):
        run(["xdotool", "windowfocus", "--sync", self.wid], self.env)

    def keys(self, *names):
        for key in names:
            run(["xdotool", "key", "--delay", "100", key], self.env)
            time.sleep(0.3)

    def type_text(self, text):
        run(["xdotool", "type", "--delay", "100", text], self.env)
        time.sleep(0.3)

    def key_states(self):
        """The showing soft keys and other named widgets as (name, description,
        enabled) triples, read over the accessibility bus; start() must have
        run with self.accessible set. A greyed key is not enabled."""
        return [tuple(row[:3]) for row in self._showing_widgets()]

    def key_checks(self):
        """The showing keys that can carry a check mark, by name: True while
        checked, False while not, read over the accessibility bus."""
        return {row[0]: row[4] for row in self._showing_widgets() if row[3]}

    def _showing_widgets(self):
        out = run(["/usr/bin/python3", "-c", _SHOWING_WIDGETS, str(self.app.pid)], self.env,
                  text=True, timeout=60).stdout
        return json.loads(out)

    def key_texts(self):
        """The showing soft keys and other named widgets as (name, description) pairs."""
        return [(name, description) for name, description, _ in self.key_states()]

    def live_keys(self):
        """The names of the showing keys that take a press."""
        return [name for name, _, enabled in self.key_states() if enabled]

    def widget_tree(self):
        """The showing widgets as [depth, role, name, text, x, y, width,
        height] rows in the accessibility tree's order (see key_texts)."""
        def rows():
            out = run(["/usr/bin/python3", "-c", _SHOWING_TREE, str(self.app.pid)], self.env,
                      text=True, timeout=60).stdout
            return json.loads(out)
        return wait_for("the accessibility tree", rows, 30)

    def page_keys(self, title):
        """The rows of the soft-key column from the top while the page
        `title` shows: its title key (F1), then what F2, F3 ... press, each
        as (name, x, y, width, height); None while that page does not show.
        A paging key has no name."""
        tree = self.widget_tree()
        heads = [row for row in tree if row[2] == title and row[1] != "menu item"]
        if not heads:
            return None
        depth, x, width = heads[0][0], heads[0][4], heads[0][6]
        rows = [row for row in tree if row[0] == depth and row[4] == x and row[6] == width]
        return [(row[2], row[4], row[5], row[6], row[7]) for row in sorted(rows, key=lambda row: row[5])]

    def point_at(self, x, y):
        """Moves the pointer to (x, y) of the screen. With no window manager
        the keys go to the window under the pointer, which is not thereby
        the active window."""
        run(["xdotool", "mousemove", "--sync", str(x), str(y)], self.env)

    def stop(self):
        """SIGTERM; the program must exit with 0 and log no error."""
        self.app.send_signal(signal.SIGTERM)
        code = self.app.wait(timeout=15)
        self.app = None
        assert code == 0, "exit code %d after SIGTERM" % code
        self.log.close()
        with open(self.log.name) as f:
            text = f.read()
        self.log = None
        assert "ERROR" not in text and "runtime error" not in text, text
