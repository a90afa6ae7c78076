#!/usr/bin/env python3
"""Starts the program on a virtual X screen as a user would, looks at it,
drives it with the function keys and ends it with SIGTERM; the autosave
file written at that shutdown brings the same set-up back at the next start.

usage: main_window_smoke.py <zl2650 executable> [output folder]

The output folder defaults to $ZL2650_TEST_OUTPUT.

Needs Xvfb, xdotool, xwd and netpbm (xwdtopnm, pnmtopng). The window is
photographed with xwd; the pictures go to the output folder.
"""
import os
import shutil
import signal
import subprocess
import sys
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


def main():
    program = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("ZL2650_TEST_OUTPUT") or tempfile.gettempdir()
    os.makedirs(out, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="zl2650-smoke-")
    xvfb = None
    app = None
    try:
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            display = ":" + f.readline().strip()

        env = dict(os.environ)
        for name in ("home", "config", "data", "runtime"):
            os.makedirs(os.path.join(scratch, name), mode=0o700)
        env.update({
            "DISPLAY": display,
            "QT_QPA_PLATFORM": "xcb",
            "ZL2650_HOME": os.path.join(scratch, "home"),
            "XDG_CONFIG_HOME": os.path.join(scratch, "config"),
            "XDG_DATA_HOME": os.path.join(scratch, "data"),
            "XDG_RUNTIME_DIR": os.path.join(scratch, "runtime"),
        })
        # An autosave file of the last session turns autosave on at start.
        state = os.path.join(scratch, "home", "State")
        os.makedirs(state)
        last = os.path.join(state, "Last.cfg")
        with open(last, "w") as f:
            f.write("[Network analyzer]\r\nChannelCount=1\r\n")
        log = open(os.path.join(out, "main-window-smoke.log"), "w")
        app = subprocess.Popen([program, "DemoMode", "English"], env=env, stdout=log, stderr=subprocess.STDOUT)

        def window():
            found = subprocess.run(["xdotool", "search", "--name", TITLE_END + "$"], env=env,
                                   capture_output=True, text=True)
            return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None

        # The demo mark comes with the instrument's connect event.
        wid = wait_for("the main window's title", window, 60)

        def photograph(name):
            xwd = run(["xwd", "-silent", "-id", wid], env).stdout
            ppm = run(["xwdtopnm"], env, input=xwd).stdout
            png = run(["pnmtopng"], env, input=ppm).stdout
            with open(os.path.join(out, name), "wb") as f:
                f.write(png)
            return Picture(ppm)

        def traced_columns(shot, x0, y0, x1, y1):
            return sum(1 for x in range(x0, x1) if any(shot.pixel(x, y) == TRACE for y in range(y0, y1)))

        def settled():
            shot = photograph("main-window.png")
            graph_w = shot.width - SOFT_KEY_WIDTH
            frame = shot.count(ACTIVE_FRAME_LIGHT, 0, 20, graph_w, shot.height - 30)
            # "Ready": no cell of the status bar is in its warning colour.
            warning = shot.count(WARNING_CELL, 0, shot.height - 20, graph_w, shot.height)
            # The active channel sweeps: its trace runs across the plot,
            # below the title line and inside the axis labels.
            x0, x1 = 60, graph_w - 40
            traced = traced_columns(shot, x0, 45, x1, shot.height - 70)
            # The top and left light lines run along the whole window.
            ready = frame > 0.8 * graph_w + 0.5 * shot.height and warning == 0 and traced > 0.9 * (x1 - x0)
            return shot if ready else None

        shot = wait_for("the active channel's frame, its trace and a ready status bar", settled, 30)
        graph_w = shot.width - SOFT_KEY_WIDTH
        status = shot.count(STATUS_CELL, 0, shot.height - 20, graph_w, shot.height)
        assert status > 100, "status cells not found (%d pixels)" % status
        plot = shot.count(PLOT_BACKGROUND, 0, 20, graph_w, shot.height - 30)
        assert plot > 0.5 * graph_w * shot.height, "the plot's background is missing (%d pixels)" % plot

        # Channel > Allocate Channels > four windows: one channel in the top-left quarter.
        run(["xdotool", "windowfocus", "--sync", wid], env)
        for key in ("F6", "F4", "F7"):
            run(["xdotool", "key", "--delay", "100", key], env)
            time.sleep(0.3)

        def quartered():
            shot = photograph("main-window-layout.png")
            w, h = shot.width - SOFT_KEY_WIDTH, shot.height
            x0, y0, x1, y1 = w // 2 + 10, h // 2 + 10, w - 10, h - 40
            area = shot.count(GRAPH_AREA, x0, y0, x1, y1)
            return area > 0.9 * (x1 - x0) * (y1 - y0)

        wait_for("the graph area beside a quarter-sized channel", quartered, 10)

        # Num Of Channel > 4: four channels sweep one after the other.
        for key in ("F3", "F5"):
            run(["xdotool", "key", "--delay", "100", key], env)
            time.sleep(0.3)

        def four_traces():
            shot = photograph("main-window-four-channels.png")
            w, h = shot.width - SOFT_KEY_WIDTH, shot.height
            quarters = [(0, 20), (w // 2, 20), (0, h // 2), (w // 2, h // 2)]
            qw, qh = w // 2, (h - 40) // 2
            return all(traced_columns(shot, x + 50, y + 30, x + qw - 30, y + qh - 40) > 0.8 * (qw - 80)
                       for x, y in quarters)

        wait_for("a trace in each of four channels", four_traces, 30)

        # Back to the root, then Stimulus; Start opens its editor. The soft-key
        # column changes with the value typed and comes back with the first one.
        def keys(*names):
            for key in names:
                run(["xdotool", "key", "--delay", "100", key], env)
                time.sleep(0.3)

        def type_text(text):
            run(["xdotool", "type", "--delay", "100", text], env)
            time.sleep(0.3)

        def column(name):
            shot = photograph(name)
            return shot.region(shot.width - SOFT_KEY_WIDTH, 0, shot.width, shot.height - 30)

        keys("F1", "F2", "F2", "Return")
        time.sleep(0.5)
        first = column("soft-keys-start-300kHz.png")
        keys("F2")
        type_text("100")
        keys("Return")
        wait_for("the start value line to change", lambda: column("soft-keys-start-100MHz.png") != first, 10)
        keys("F2")
        type_text("0.3")
        keys("Return")
        wait_for("the start value line to come back", lambda: column("soft-keys-start-back.png") == first, 10)

        def stop():
            app.send_signal(signal.SIGTERM)
            code = app.wait(timeout=15)
            assert code == 0, "exit code %d after SIGTERM" % code
            log.close()
            with open(log.name) as f:
                text = f.read()
            assert "ERROR" not in text and "runtime error" not in text, text

        stop()
        app = None
        # The shutdown wrote the set-up of this session over the old file.
        with open(last, "rb") as f:
            saved = f.read()
        for line in (b"ChannelLayout=5\r\n", b"ChannelCount=4\r\n", b"SaveType=1\r\n", b"[RangeView3Range]\r\n"):
            assert line in saved, "%r missing from Last.cfg" % line

        # The next start recalls it: four channels sweep without a key pressed.
        log = open(os.path.join(out, "main-window-smoke-recall.log"), "w")
        app = subprocess.Popen([program, "DemoMode", "English"], env=env, stdout=log, stderr=subprocess.STDOUT)
        wid = wait_for("the main window's title after the recall", window, 60)
        wait_for("a trace in each of four recalled channels", four_traces, 30)
        stop()
        app = None
        print("main window smoke test passed; pictures in " + out)
        return 0
    finally:
        if app is not None:
            app.kill()
            app.wait()
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
