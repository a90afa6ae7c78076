#!/usr/bin/env python3
"""A user adds a marker with the function keys, types its stimulus and
moves it to the maximum; the marker symbol and its table appear on the plot.

usage: markers_smoke.py <zl2650 executable> [output folder]
"""
import sys

from smoke_session import SOFT_KEY_WIDTH, SmokeSession, wait_for


def greenish(pixel):
    """The first trace's colour, antialiasing and all."""
    r, g, b = pixel
    return g > 180 and g - r > 60 and g - b > 60


def new_green(before, after, x0, y0, x1, y1):
    """Pixels of the trace colour that were not there before, by column."""
    columns = {}
    for x in range(x0, x1):
        n = sum(1 for y in range(y0, y1) if greenish(after.pixel(x, y)) and not greenish(before.pixel(x, y)))
        if n:
            columns[x] = n
    return columns


def densest_band(columns, width):
    """The most new pixels found in any `width` adjacent columns."""
    return max((sum(columns.get(x + i, 0) for i in range(width)) for x in columns), default=0)


def main():
    with SmokeSession(sys.argv[1], "markers", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.start("DemoMode", "English")
        before = s.wait_ready()
        w, h = before.width - SOFT_KEY_WIDTH, before.height
        # The whole plot with its labels; the table stands in its top rows.
        x0, y0, x1, y1 = 10, 25, w - 10, h - 70
        top = y0 + (y1 - y0) // 4

        # Markers > Add Marker opens the stimulus editor at once: type 551 MHz.
        s.focus()
        s.keys("F8", "F2")
        s.type_text("551")
        s.keys("Return")
        # Marker Search > Maximum.
        s.keys("F8", "F2")

        def marker_and_table():
            shot = s.photograph("main-window-markers.png")
            table = new_green(before, shot, x0, y0, x1, top)
            symbol = new_green(before, shot, x0, top, x1, y1)
            # The table's lines of text, and a filled symbol a few columns wide on the trace.
            return sum(table.values()) > 150 and densest_band(symbol, 12) > 25

        wait_for("the marker symbol and the marker table on the plot", marker_and_table, 20)
        s.stop()
        print("markers smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
