#!/usr/bin/env python3
"""The window's place from a state file on a 1024x768 screen with no window
manager. Started with a State/Last.cfg written on a 1920x1080 screen
(800x616 at 560,232), the window opens on this screen, moved back just
as far as the screen needs. Recalled through System > Recall > State, a
place larger than the screen gives the window the whole screen, one partly
left of the screen and below it comes onto it, and a place that lies on the
screen is kept as read; so is one read at the next start. A place of 0x0
near the screen's corner, smaller than the window can be, opens the window
whole on the screen, recalled from the keys and over the bus alike.
Started full screen from a Last.cfg, the window covers the screen; a place
recalled from the keys is then the window's own, Display > Full Screen on
and off gives it back, and the exit writes it.

usage: window_place_smoke.py <zl2650 executable> [output folder]
"""
import os
import subprocess
import sys

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from smoke_session import SmokeSession, run, wait_for  # noqa: E402

SCREEN = (1024, 768)


def state_text(x, y, width, height):
    return ("[Network analyzer]\r\nChannelCount=1\r\nLeft=%d\r\nTop=%d\r\nWidth=%d\r\nHeight=%d\r\n"
            % (x, y, width, height))


def geometry(s):
    """The window's position and size as xdotool reports them."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", s.wid], env=s.env, capture_output=True,
                         text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def expect_place(s, place, what):
    seen = []

    def there():
        seen[:] = [geometry(s)]
        return seen[0] == place

    try:
        wait_for("the window at %s" % (place,), there, 30)
    except AssertionError:
        raise AssertionError("%s: the window lies at %s, not at %s on the %dx%d screen"
                             % (what, seen[0], place, *SCREEN)) from None


def expect_in_corner(s, what):
    """The window whole on the screen, in its bottom right corner: moved no
    further than the size it really has needs."""
    seen = []

    def there():
        seen[:] = [geometry(s)]
        x, y, width, height = seen[0]
        return x >= 0 and y >= 0 and (x + width, y + height) == SCREEN

    try:
        wait_for("the window in the screen's corner", there, 30)
    except AssertionError:
        raise AssertionError("%s: the window lies at %s, not whole in the corner of the %dx%d screen"
                             % (what, seen[0], *SCREEN)) from None


def photograph_screen(s, name):
    """The whole screen, as a user sees it."""
    shot = run(["xwd", "-silent", "-root"], s.env).stdout
    with open(os.path.join(s.out, name), "wb") as f:
        f.write(run(["pnmtopng"], s.env, input=run(["xwdtopnm"], s.env, input=shot).stdout).stdout)


def recall(s, name):
    """System > Recall > State from the Main Menu, the file typed into the dialog."""
    def dialog():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=s.env,
                               capture_output=True, text=True)
        ids = [w for w in found.stdout.split() if int(w) != int(s.wid)]
        return ids[0] if ids else None

    s.focus()
    s.keys("F11", "F9", "F2")
    run(["xdotool", "windowfocus", "--sync", wait_for("the file dialog", dialog, 15)], s.env)
    s.type_text(name)
    s.keys("Return")
    wait_for("the file dialog to close", lambda: dialog() is None, 15)
    s.focus()
    s.keys("F1", "F1")


def main():
    out = sys.argv[2] if len(sys.argv) > 2 else None
    with SmokeSession(sys.argv[1], "window-place", out, screen="%dx%d" % SCREEN) as s:
        state = os.path.join(s.home, "State")
        os.makedirs(state)
        files = {
            "Last.cfg": state_text(560, 232, 800, 616),
            "large.cfg": state_text(-300, 500, 1400, 1000),
            "left.cfg": state_text(-300, 500, 900, 600),
            "fits.cfg": state_text(40, 30, 760, 580),
            "edge.cfg": state_text(1000, 700, 0, 0),
        }
        for name, text in files.items():
            with open(os.path.join(state, name), "w", newline="") as f:
                f.write(text)
        s.start("DemoMode", "English")
        expect_place(s, (224, 152, 800, 616), "Last.cfg of a 1920x1080 screen")
        s.wait_ready()
        photograph_screen(s, "window-place-start.png")

        recall(s, "large.cfg")
        expect_place(s, (0, 0, 1024, 768), "a recalled place larger than the screen")
        photograph_screen(s, "window-place-large.png")
        recall(s, "left.cfg")
        expect_place(s, (0, 168, 900, 600), "a recalled place left of the screen and below it")
        recall(s, "fits.cfg")
        expect_place(s, (40, 30, 760, 580), "a recalled place on the screen")
        recall(s, "edge.cfg")
        expect_in_corner(s, "a recalled place of 0x0 at 1000,700")
        photograph_screen(s, "window-place-edge.png")

        bus = dbus.SessionBus()
        wait_for("the program's bus name", lambda: bus.name_has_owner(zl2650.SERVICE), 60)
        memory = zl2650.connect(bus).SCPI.MMEMory
        memory.LOAD.STATe("fits")
        expect_place(s, (40, 30, 760, 580), "a place on the screen recalled over the bus")
        memory.LOAD.STATe("edge")
        expect_in_corner(s, "a place of 0x0 at 1000,700 recalled over the bus")
        s.stop()

        with open(os.path.join(state, "Last.cfg"), "w", newline="") as f:
            f.write(state_text(13, 7, 900, 700))
        s.start("DemoMode", "English")
        expect_place(s, (13, 7, 900, 700), "Last.cfg with a place on the screen")
        s.wait_ready()
        s.stop()

        with open(os.path.join(state, "Last.cfg"), "w", newline="") as f:
            f.write(state_text(13, 7, 900, 700) + "[ViewProperties]\r\nFullScreen=1\r\n")
        s.start("DemoMode", "English")
        expect_place(s, (0, 0) + SCREEN, "Last.cfg stored in full screen")
        s.wait_ready()
        photograph_screen(s, "window-place-full-screen.png")
        recall(s, "fits.cfg")
        expect_place(s, (40, 30, 760, 580), "a place on the screen recalled from the keys in full screen")
        # Display > Full Screen, on and off.
        s.keys("F10", "F2")
        expect_place(s, (0, 0) + SCREEN, "Full Screen switched on after the recall")
        s.keys("F2")
        expect_place(s, (40, 30, 760, 580), "Full Screen switched on and off after the recall")
        photograph_screen(s, "window-place-full-screen-off.png")
        s.stop()
        with open(os.path.join(state, "Last.cfg")) as f:
            text = f.read()
        for key, value in zip(("Left", "Top", "Width", "Height"), (40, 30, 760, 580)):
            if "\n%s=%d\n" % (key, value) not in text.replace("\r", ""):
                raise AssertionError("the exit wrote %s other than %d into Last.cfg:\n%s" % (key, value, text))
    print("window place smoke test passed; pictures in " + s.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
