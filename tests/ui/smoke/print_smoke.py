#!/usr/bin/env python3
"""System > Print with the function keys: Embedded opens the print preview
(photographed, then closed with Escape), Windows writes Image/temp.png.

usage: print_smoke.py <zl2650 executable> [output folder]
"""
import os
import subprocess
import sys

from smoke_session import SmokeSession, wait_for


def preview_window(s):
    found = subprocess.run(["xdotool", "search", "--name", "^Print Preview$"], env=s.env,
                           capture_output=True, text=True)
    ids = found.stdout.split()
    return ids[0] if found.returncode == 0 and ids else None


def main():
    with SmokeSession(sys.argv[1], "print", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.start("DemoMode", "English")
        s.wait_ready()
        s.focus()
        # System, Print, then Embedded: the preview opens over the window.
        s.keys("F11", "F6")
        s.photograph("print-page-keys.png")
        s.keys("F4")
        preview = wait_for("the print preview", lambda: preview_window(s), 20)
        main_window = s.wid
        s.wid = preview
        shot = wait_for("the page on the preview",
                        lambda: (lambda p: p if p.count((255, 255, 255), 0, 40, p.width, p.height) > 10000 else None)(
                            s.photograph("print-preview.png")), 20)
        assert shot.width > 200 and shot.height > 200, (shot.width, shot.height)
        run_key = subprocess.run(["xdotool", "windowfocus", "--sync", preview, "key", "Escape"], env=s.env)
        assert run_key.returncode == 0
        wait_for("the preview to close", lambda: preview_window(s) is None, 20)
        s.wid = main_window

        # Windows: the picture goes to Image/temp.png for the desktop's viewer.
        temp = os.path.join(s.home, "Image", "temp.png")
        s.focus()
        s.keys("F3")
        wait_for("Image/temp.png", lambda: os.path.exists(temp) and os.path.getsize(temp) > 1000, 20)
        with open(temp, "rb") as f:
            assert f.read(8) == b"\x89PNG\r\n\x1a\n"
        s.photograph("print-after.png")
        s.stop()
        print("print smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
