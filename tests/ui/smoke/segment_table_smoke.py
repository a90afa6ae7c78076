#!/usr/bin/env python3
"""Stimulus > Segment Table with the function keys: the grid shows in the
strip under the channel windows, a number typed on its first cell reaches
the segment (the autosave file at shutdown holds it), and leaving the page
takes the strip away again.

usage: segment_table_smoke.py <zl2650 executable> [output folder]
"""
import os
import re
import sys

from smoke_session import SOFT_KEY_WIDTH, SmokeSession, wait_for

WHITE = (255, 255, 255)
STRIP = 150


def main():
    with SmokeSession(sys.argv[1], "segment-table", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        # An autosave file turns autosave on: the shutdown writes the set-up there.
        state = os.path.join(s.home, "State")
        os.makedirs(state)
        with open(os.path.join(state, "Last.cfg"), "w") as f:
            f.write("[Network analyzer]\r\nChannelCount=1\r\n")
        s.start("DemoMode", "English")
        s.wait_ready()
        s.focus()

        # The strip's rows sit just above the status bar; its cells are white.
        def strip(name):
            shot = s.photograph(name)
            w = shot.width - SOFT_KEY_WIDTH
            bottom = shot.height - 30
            return shot.region(0, bottom - STRIP + 10, w, bottom), shot.count(WHITE, 0, bottom - STRIP + 10, w, bottom)

        def strip_cells(name):
            return strip(name)[1]

        before = strip_cells("segment-table-before.png")
        s.keys("F2", "F9")  # Stimulus, Segment Table
        wait_for("the segment grid under the channels", lambda: strip_cells("segment-table-shown.png") > before + 2000,
                 10)
        shown = strip("segment-table-shown.png")[0]

        # The grid has the keyboard: a digit opens the first cell's editor.
        s.type_text("200")
        s.keys("Return")
        wait_for("the first segment's start to change on screen",
                 lambda: strip("segment-table-edited.png")[0] != shown, 10)

        s.keys("F1")  # back to Stimulus: the strip goes
        wait_for("the strip to go", lambda: strip_cells("segment-table-hidden.png") <= before, 10)

        s.stop()
        with open(os.path.join(s.home, "State", "Last.cfg"), "rb") as f:
            saved = f.read().decode("latin-1")
        for key in ("SegmentStart0", "SegmentStop0"):
            assert re.search(r"\n%s=200(\.0*)?\r\n" % key, saved), "%s is not 200 MHz in Last.cfg" % key
        print("segment table smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
