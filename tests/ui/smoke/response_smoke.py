#!/usr/bin/env python3
"""A user picks a Smith chart through the function keys and adds a trace.

usage: response_smoke.py <zl2650 executable> [output folder]
"""
import sys

from smoke_session import SOFT_KEY_WIDTH, SmokeSession, wait_for


def coloured_columns(shot, x0, y0, x1, y1):
    """Columns holding a pixel of clear colour: the traces, not the grey grid or the black plot."""
    count = 0
    for x in range(x0, x1):
        for y in range(y0, y1):
            r, g, b = shot.pixel(x, y)
            if max(r, g, b) - min(r, g, b) > 80:
                count += 1
                break
    return count


def greenish(pixel):
    """The first trace's colour, antialiasing and all."""
    r, g, b = pixel
    return g > 180 and g - r > 60 and g - b > 60


def drawn_above_and_below(shot, x, y0, y1):
    """A curve that crosses column x near the top and near the bottom: a
    circle, never the graph of a function of x."""
    mid = (y0 + y1) // 2
    top = any(greenish(shot.pixel(c, y)) for c in range(x - 3, x + 4) for y in range(y0, mid - 100))
    bottom = any(greenish(shot.pixel(c, y)) for c in range(x - 3, x + 4) for y in range(mid + 100, y1))
    return top and bottom


def main():
    with SmokeSession(sys.argv[1], "response", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.start("DemoMode", "English")
        shot = s.wait_ready()
        w, h = shot.width - SOFT_KEY_WIDTH, shot.height
        x0, y0, x1, y1 = 60, 45, w - 40, h - 70
        assert coloured_columns(shot, x0, y0, x1, y1) > 0.9 * (x1 - x0), "no Log Mag trace across the plot"
        assert not drawn_above_and_below(shot, w // 2, 45, h - 70), "Log Mag drawn as a closed curve"

        # Response > Format > Smith > R + jX; the choice lands back on Response.
        s.focus()
        s.keys("F3", "F3", "F10", "F5")

        def smith():
            shot = s.photograph("response-smith.png")
            return drawn_above_and_below(shot, w // 2, 45, h - 70)

        wait_for("the trace drawn on a Smith chart", smith, 15)

        # Main Menu > Trace > Add Trace: the new trace is Log Mag across the plot again.
        s.keys("F1", "F7", "F3")

        def two_traces():
            shot = s.photograph("response-smith-and-log-mag.png")
            return coloured_columns(shot, x0, y0, x1, y1) > 0.9 * (x1 - x0)

        wait_for("a second trace in Log Mag beside the Smith chart", two_traces, 15)
        s.stop()
        print("response smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
