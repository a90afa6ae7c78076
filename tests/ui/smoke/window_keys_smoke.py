#!/usr/bin/env python3
"""The window at the largest soft-key font, and the keyboard after a preset
from the bus, on a 1280x1024 screen with no window manager.

Display > Font Size > Soft Button, 24, Enter: the window grows with the
font but stays on the screen, and Escape goes back to the Display page. Its
keys no longer fit the column: the down key brings Set Defaults into sight,
and its function key gives the window back its size and place at the start.
Then Analysis, a preset from a client of the bus (SYSTem:PRESet, *RST), and
Escape or Left: the Main Menu.

usage: window_keys_smoke.py <zl2650 executable> [output folder]
"""
import os
import subprocess
import sys

from smoke_session import SmokeSession, run, wait_for

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "automation", "python")
SCREEN = (1280, 1024)
# What the client sends, and the key that then goes up a page.
PRESETS = [
    ("SYSTem:PRESet", "zl2650.connect().SCPI.SYSTem.PRESet()", "Escape"),
    ("*RST", "zl2650.connect().SCPI.IEEE4882.RST()", "Left"),
]


def geometry(s):
    """The window's position and size as xdotool reports them."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", s.wid], env=s.env, capture_output=True,
                         text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def on_screen(place):
    x, y, width, height = place
    return x >= 0 and y >= 0 and x + width <= SCREEN[0] and y + height <= SCREEN[1]


def showing(s, title):
    return wait_for("the page " + title, lambda: s.page_keys(title), 20)


def main():
    with SmokeSession(sys.argv[1], "window-keys", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.accessible = True
        s.start("DemoMode", "English")
        s.wait_ready()
        s.focus()
        start = geometry(s)
        assert on_screen(start), start

        # Display > Font Size > Soft Button: 24.
        s.keys("F10", "F5", "F3")
        s.type_text("24")
        s.keys("Return")
        grown = wait_for("the window grown with the font", lambda: geometry(s)[2] > start[2] and geometry(s), 15)
        s.photograph("window-font-24.png")
        assert on_screen(grown), "the window at %s lies off the %dx%d screen" % (grown, *SCREEN)

        # Back on the Display page the keys page: the down key (a row
        # without a name) brings the rest, down to Set Defaults.
        s.keys("Escape")
        rows = showing(s, "Display")
        for _ in range(4):
            names = [row[0] for row in rows]
            if "Set Defaults" in names:
                break
            assert names[-1] == "", "no down key under %s" % names
            s.keys("F%d" % len(rows))
            rows = showing(s, "Display")
        names = [row[0] for row in rows]
        assert "Set Defaults" in names, names
        for name, x, y, width, height in rows:
            assert on_screen((x, y, width, height)), "%r at %d,%d lies off the screen" % (name, x, y)
        s.photograph("window-font-24-set-defaults.png")

        s.keys("F%d" % (names.index("Set Defaults") + 1))
        wait_for("the window back at %s" % (start,), lambda: geometry(s) == start, 15)
        s.photograph("window-set-defaults.png")

        # Analysis, a preset from the bus, then Escape or Left: the Main Menu.
        for command, call, back in PRESETS:
            s.keys("F1")
            showing(s, "Main Menu")
            s.keys("F9")
            showing(s, "Analysis")
            run(["/usr/bin/python3", "-c", "import zl2650; " + call], dict(s.env, PYTHONPATH=CLIENT))
            s.keys(back)
            wait_for("the Main Menu after %s and %s" % (command, back), lambda: s.page_keys("Main Menu"), 15)
        s.photograph("window-keys-after-preset.png")
        s.stop()
        print("window keys smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
