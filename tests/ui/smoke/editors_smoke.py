#!/usr/bin/env python3
"""In-place editors, pick lists and the table strip with the keys reaching
a window that is not the active one (the pointer over it, no window
manager): the strip shows at 150 pixels and comes back at 150 after Set
Defaults while hidden, the limit table's Type list shows Off, Min and Max
each whole, and the marker editors leave none behind, not even after
Preset.

usage: editors_smoke.py <zl2650 executable> [output folder]
"""
import subprocess
import sys

from smoke_session import SOFT_KEY_WIDTH, SmokeSession, run, wait_for

STRIP = 150


def strip(s):
    """The strip under the channel windows, the lower pane of the splitter,
    as [x, y, width, height] on the screen; None while it is hidden."""
    tree = s.widget_tree()
    split = next(i for i, row in enumerate(tree) if row[1] == "split pane")
    depth = tree[split][0] + 1
    panes = []
    for row in tree[split + 1:]:
        if row[0] < depth:
            break
        if row[0] == depth:
            panes.append(row)
    lowest = max(panes, key=lambda row: row[5])
    return lowest[4:8] if len(panes) > 1 else None


def strip_height(s):
    place = strip(s)
    return place[3] if place else 0


def editors(s):
    """The texts of the editors showing anywhere in the window."""
    return [row[3] for row in s.widget_tree() if row[1] == "text"]


def main():
    with SmokeSession(sys.argv[1], "editors", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.accessible = True
        s.start("DemoMode", "English")
        s.wait_ready()
        left, top = s.widget_tree()[0][4:6]
        s.point_at(left + 300, top + 250)  # over the plot; the window is not made active

        # Analysis > Limit Test > Edit Limit Line: the strip at its start-up height.
        s.keys("F9", "F8", "F5")
        assert wait_for("the limit strip", lambda: strip_height(s) == STRIP, 10)

        # The Type list of a new segment: Off, Min and Max each whole. The
        # list is found as what changed under the segment's row.
        s.keys("F2", "Right", "Right", "Right", "Right")
        closed = s.photograph("editors-limit-grid.png")
        s.keys("Return")
        shown = s.photograph("editors-limit-type-list.png")
        cells = [row for row in s.widget_tree() if row[1] == "table cell"]
        first = min(row[5] for row in cells)
        below = max(row[5] + row[7] for row in cells if row[5] == first) - top
        changed = [(x, y) for y in range(below, shown.height - 30) for x in range(shown.width - SOFT_KEY_WIDTH)
                   if shown.pixel(x, y) != closed.pixel(x, y)]
        assert changed, "no list under the Type cell"
        x0, x1 = min(x for x, _ in changed), max(x for x, _ in changed)
        y0, y1 = min(y for _, y in changed), max(y for _, y in changed)
        step = (y1 - y0 + 1) // 3
        texts = [shown.region(x0 + 2, y0 + 1 + i * step, x1 - 1, y0 + 1 + (i + 1) * step - 1) for i in range(3)]
        # Cut to "M..." the two lower items looked alike.
        assert len(set(texts)) == 3, "the Type list's items are not told apart"
        s.keys("Escape", "F1", "F1", "F1")  # back to the main page; the strip goes

        # Markers: Add Marker (its editor opens), Return; another marker and
        # its editor, then Edit Stimulus over it, Return: no editor is left.
        # The window must not have the X focus, or no focus event goes missing.
        focus = subprocess.run(["xdotool", "getwindowfocus"], env=s.env, capture_output=True, text=True)
        assert focus.stdout.strip() != s.wid, "the window has the keyboard focus"
        s.keys("F8", "F2", "Return", "F2", "F7", "Return")
        s.photograph("editors-after-markers.png")
        assert editors(s) == [], editors(s)
        s.keys("F1", "F11", "F5", "F2")  # System > Preset > Apply
        s.photograph("editors-after-preset.png")
        assert editors(s) == [], editors(s)

        # A user drags the strip taller, leaves the page, and Set Defaults.
        # (A click makes the window the active one: this comes last.)
        s.keys("F1", "F1", "F1", "F9", "F8", "F5")
        wait_for("the strip back at its height", lambda: strip_height(s) == STRIP, 10)
        sx, sy, sw, _ = strip(s)
        s.point_at(sx + sw // 2, sy - 2)  # the splitter's handle
        run(["xdotool", "mousedown", "1"], s.env)
        s.point_at(sx + sw // 2, sy - 62)
        run(["xdotool", "mouseup", "1"], s.env)
        s.point_at(left + 300, top + 150)
        wait_for("the strip dragged taller", lambda: strip_height(s) == STRIP + 60, 10)
        s.keys("F1")
        wait_for("the strip to go", lambda: strip_height(s) == 0, 10)
        s.keys("F1", "F1", "F10", "F10")  # Main, Display, Set Defaults
        s.keys("F1", "F9", "F8", "F5")
        assert wait_for("the strip after Set Defaults", lambda: strip_height(s) == STRIP, 10)
        s.stop()
        print("editors smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
