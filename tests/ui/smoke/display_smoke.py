#!/usr/bin/env python3
"""A user inverts the plot colours, switches full screen on and off, opens
About and closes it with a key, all by the function keys; the soft-key
column is as wide as the soft-key font makes it.

usage: display_smoke.py <zl2650 executable> [output folder]
"""
import subprocess
import sys

from smoke_session import PLOT_BACKGROUND, SmokeSession, wait_for

INVERTED_BACKGROUND = tuple(255 - c for c in PLOT_BACKGROUND)


def geometry(s, wid):
    """The window's position and size as xdotool reports them."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=s.env, capture_output=True,
                         text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def frameless(s):
    """Qt asks for no decorations through the Motif hints."""
    out = subprocess.run(["xprop", "-id", s.wid, "_MOTIF_WM_HINTS"], env=s.env, capture_output=True,
                         text=True).stdout
    if "=" not in out:
        return False
    fields = [int(v.strip(), 0) for v in out.split("=", 1)[1].split(",")]
    return bool(fields[0] & 2) and fields[2] == 0


def about_window(s):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^About$"], env=s.env,
                           capture_output=True, text=True)
    ids = found.stdout.split()
    return ids[0] if found.returncode == 0 and ids else None


def plot_right_edge(shot):
    """The last column of the plot's ground on the middle row."""
    y = shot.height // 2
    for x in range(shot.width - 1, 0, -1):
        if shot.pixel(x, y) in (PLOT_BACKGROUND, INVERTED_BACKGROUND):
            return x
    raise AssertionError("no plot on the middle row")


def main():
    with SmokeSession(sys.argv[1], "display", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.start("DemoMode", "English")
        shot = s.wait_ready()
        # The column at the window's right: fifteen "H" of the 8-point soft-key
        # font and 16 pixels, more than the old fixed 120 and far from a
        # quarter of the window.
        column = shot.width - plot_right_edge(shot)
        assert 120 < column < shot.width // 4, "soft-key column and frame %d pixels wide" % column
        dark = shot.count(PLOT_BACKGROUND, 0, 40, shot.width - column, shot.height - 40)

        # Main Menu > Display > Invert Color.
        s.focus()
        s.keys("F10", "F8")

        def inverted():
            shot = s.photograph("display-inverted.png")
            light = shot.count(INVERTED_BACKGROUND, 0, 40, shot.width - column, shot.height - 40)
            return shot if light > 0.8 * dark else None

        wait_for("the plot ground inverted", inverted, 15)

        # Display > Full Screen: borderless over the whole screen; again: framed.
        s.keys("F2")
        wait_for("a borderless window over the screen",
                 lambda: frameless(s) and geometry(s, s.wid)[2:] == (1280, 1024), 15)
        s.photograph("display-full-screen.png")
        s.keys("F2")
        wait_for("the window framed again", lambda: not frameless(s), 15)

        # Main Menu > System > About; any key closes it.
        s.keys("F1", "F11", "F3")
        about = wait_for("the About window", lambda: about_window(s), 15)
        subprocess.run(["xdotool", "windowfocus", "--sync", about], env=s.env, check=True)
        subprocess.run(["xdotool", "key", "Escape"], env=s.env, check=True)
        wait_for("the About window closed", lambda: about_window(s) is None, 15)
        s.stop()


if __name__ == "__main__":
    main()
