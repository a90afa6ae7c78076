#!/usr/bin/env python3
"""The plot as an input device, with the real mouse: a right click on the
points text of the stimulus line opens the list of point counts, a click on
" 51 " picks it; a drag from the left tenth of the stimulus band sets the
start with a live readout. The autosave file at shutdown holds both.

usage: plot_mouse_smoke.py <zl2650 executable> [output folder]
"""
import os
import re
import subprocess
import sys
import time

from smoke_session import PLOT_BACKGROUND, SmokeSession, run, wait_for

BAND = (30, 34, 40)  # the stimulus band under the grid


def band_rows(shot, x):
    rows = [y for y in range(shot.height) if shot.pixel(x, y) == BAND]
    assert rows, "no stimulus band in column %d" % x
    return rows[0], rows[-1]


def band_columns(shot, y):
    columns = [x for x in range(shot.width) if shot.pixel(x, y) == BAND]
    return columns[0], columns[-1]


def text_groups(shot, y0, y1, x0, x1, gap=20):
    """Runs of columns with text pixels between y0 and y1, split at gaps."""
    inked = [x for x in range(x0, x1) if any(shot.pixel(x, y) != PLOT_BACKGROUND for y in range(y0, y1))]
    groups = []
    for x in inked:
        if groups and x - groups[-1][1] < gap:
            groups[-1][1] = x
        else:
            groups.append([x, x])
    return groups


def main():
    with SmokeSession(sys.argv[1], "plot-mouse", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        state = os.path.join(s.home, "State")
        os.makedirs(state)
        with open(os.path.join(state, "Last.cfg"), "w") as f:
            f.write("[Network analyzer]\r\nChannelCount=1\r\n")
        s.start("DemoMode", "English")
        shot = s.wait_ready()

        def mouse(*args):
            run(["xdotool", "mousemove", "--window", s.wid, *map(str, args[:2])] + list(args[2:]), s.env)
            time.sleep(0.3)

        # The stimulus line is the text line under the band.
        top, bottom = band_rows(shot, 300)
        left, right = band_columns(shot, top + 2)
        line_top, line_bottom = bottom + 2, bottom + 15
        groups = text_groups(shot, line_top, line_bottom, left, right)
        # Start with its value, sweep type, points, bandwidth, power, stop with its value.
        assert len(groups) == 6, "stimulus line texts: %r" % groups
        points_x = (groups[2][0] + groups[2][1]) // 2
        points_y = (line_top + line_bottom) // 2
        before = shot.region(left, line_top, right, line_bottom)

        # Hover, then a right click: the list opens above the text; its last
        # item (" 51 ") sits right above the text.
        mouse(points_x, points_y)
        mouse(points_x + 1, points_y)
        mouse(points_x, points_y, "click", "3")
        s.photograph("plot-mouse-points-list.png")
        mouse(points_x, line_top - 6, "click", "1")
        wait_for("the stimulus line to show the new point count",
                 lambda: s.photograph("plot-mouse-points-picked.png").region(left, line_top, right, line_bottom)
                 != before, 10)

        # A drag from the left tenth of the band to a quarter of the grid.
        y = (top + bottom) // 2
        mouse(left + 3, y)
        mouse(left + 4, y)
        mouse(left + 3, y, "mousedown", "1")
        for x in range(left + 20, left + (right - left) // 4, 40):
            mouse(x, y)
        mouse(left + (right - left) // 4, y)
        s.photograph("plot-mouse-drag-readout.png")
        mouse(left + (right - left) // 4, y, "mouseup", "1")
        time.sleep(0.5)
        s.photograph("plot-mouse-dragged.png")

        s.stop()
        with open(os.path.join(state, "Last.cfg"), "rb") as f:
            saved = f.read().decode("latin-1")
        assert re.search(r"\nNPoints=51\r\n", saved), "NPoints is not 51 in Last.cfg"
        start = float(re.search(r"\nMinFrequency=([-0-9.eE+]+)\r\n", saved).group(1))
        assert 250 < start < 400, "start %g MHz after the drag" % start
        print("plot mouse smoke test passed (start %g MHz); pictures in %s" % (start, s.out))
        return 0


if __name__ == "__main__":
    sys.exit(main())
