#!/usr/bin/env python3
"""System > Print with the function keys: Embedded opens the print preview
(photographed; its glyph buttons named by their hints; Page Setup with a left
margin far past the paper still shows the picture; then closed with Escape),
Windows writes Image/temp.png.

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


def window_named(s, title):
    found = subprocess.run(["xdotool", "search", "--name", "^%s$" % title], env=s.env,
                           capture_output=True, text=True)
    ids = found.stdout.split()
    return ids[0] if found.returncode == 0 and ids else None


def click(s, row):
    """A left click in the middle of a widget of the accessibility tree."""
    x, y, width, height = row[4:8]
    s.point_at(x + width // 2, y + height // 2)
    subprocess.run(["xdotool", "click", "1"], env=s.env, check=True)


def page_marks(shot):
    """The white page's box below the tool bar, how many of its pixels are
    not white (the picture) and the leftmost column holding one."""
    white = (255, 255, 255)
    xs, ys = [], []
    for y in range(40, shot.height):
        row = [x for x in range(shot.width) if shot.pixel(x, y) == white]
        if row:
            xs += (row[0], row[-1])
            ys.append(y)
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    marks = [x for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if shot.pixel(x, y) != white]
    return x0, y0, x1, y1, len(marks), min(marks, default=x1)


def main():
    with SmokeSession(sys.argv[1], "print", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.accessible = True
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
        x0, y0, x1, y1, marks, left = page_marks(shot)
        assert marks > 200, "no picture on the page (%d marks)" % marks

        # The tool bar's glyph buttons read as their hints over the
        # accessibility bus. Page Setup, Left 99999, Enter for Apply: the
        # margin is held so that the picture still shows, now in the page's
        # right part.
        tree = s.widget_tree()
        dialog = next(i for i, row in enumerate(tree) if row[1] == "dialog" and row[2] == "Print Preview")
        inside = []
        for row in tree[dialog + 1:]:
            if row[0] <= tree[dialog][0]:
                break
            inside.append(row)
        buttons = {row[2]: row for row in inside if row[1] == "push button"}
        for name in ("Print", "Page Setup", "Copy to Clipboard", "Close"):
            assert name in buttons, "no button named %r in %s" % (name, sorted(buttons))
        assert "" not in buttons, "a nameless button on the preview"
        click(s, buttons["Page Setup"])
        wait_for("the page setup", lambda: window_named(s, "Page Setup"), 20)

        def left_margin_edit():
            rows = s.widget_tree()
            at = [i for i, row in enumerate(rows) if row[1] == "dialog" and row[2] == "Page Setup"]
            edits = [row for row in rows[at[0] + 1:] if row[1] == "text"] if at else []
            return edits[0] if edits else None

        click(s, wait_for("the left margin's edit", left_margin_edit, 20))
        s.keys("ctrl+a")
        s.type_text("99999")
        s.keys("Return")
        wait_for("the page setup to close", lambda: window_named(s, "Page Setup") is None, 20)

        def picture_at_the_right():
            x0, y0, x1, y1, marks, left = page_marks(s.photograph("print-preview-wide-margin.png"))
            return marks > 200 and left > (x0 + x1) // 2
        wait_for("the picture at the right of the page", picture_at_the_right, 20)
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
