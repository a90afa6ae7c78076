#!/usr/bin/env python3
"""The keyboard after a modal window, with the pointer off the window and no
window manager: System > Print > MS Word says "Word not installed"; once
Return closes the box the function keys work again without a click. The
print preview opens over the main window, same place and size, and after
Escape the keys work again too.

usage: dialog_focus_smoke.py <zl2650 executable> [output folder]
"""
import subprocess
import sys

from smoke_session import SOFT_KEY_WIDTH, SmokeSession, run, wait_for


def geometry(s, wid):
    out = run(["xdotool", "getwindowgeometry", "--shell", wid], s.env, text=True).stdout
    values = dict(line.split("=") for line in out.split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def main():
    with SmokeSession(sys.argv[1], "dialog-focus", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.start("DemoMode", "English")
        s.wait_ready()
        s.focus()
        s.point_at(1275, 1019)  # a corner of the screen, off the window
        main_window = s.wid

        def column(name):
            shot = s.photograph(name)
            return shot.region(shot.width - SOFT_KEY_WIDTH, 0, shot.width, shot.height - 30)

        def focused():
            out = subprocess.run(["xdotool", "getwindowfocus"], env=s.env, capture_output=True, text=True)
            return out.stdout.strip()

        def keys_work(name):
            """F1 leaves the page: the soft keys change."""
            before = column(name + "-before.png")
            s.keys("F1")
            wait_for("the soft keys to answer F1 (" + name + ")", lambda: column(name + "-after.png") != before, 10)

        s.keys("F11", "F6", "F2")  # System, Print, MS Word
        box = wait_for("the message box", lambda: (lambda w: w if w not in ("", main_window) else None)(focused()), 15)
        s.keys("Return")
        wait_for("the message box to close", lambda: focused() != box, 10)
        keys_work("dialog-focus-after-box")

        s.keys("F6", "F4")  # Print, Embedded: the preview
        preview = wait_for("the print preview",
                           lambda: (lambda w: w if w not in ("", main_window) else None)(focused()), 20)
        s.wid = preview
        s.photograph("dialog-focus-preview.png")
        s.wid = main_window
        assert geometry(s, preview) == geometry(s, main_window), (geometry(s, preview), geometry(s, main_window))
        s.keys("Escape")
        wait_for("the preview to close", lambda: focused() != preview, 10)
        keys_work("dialog-focus-after-preview")
        s.stop()
        print("dialog focus smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
