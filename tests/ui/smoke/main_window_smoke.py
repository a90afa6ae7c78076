#!/usr/bin/env python3
"""Starts the program on a virtual X screen as a user would, looks at it,
drives it with the function keys and ends it with SIGTERM; the autosave
file written at that shutdown brings the same set-up back at the next start.
The channel layout keys read over the accessibility bus as their own names
and arrangements.

usage: main_window_smoke.py <zl2650 executable> [output folder]

The output folder defaults to $ZL2650_TEST_OUTPUT.
"""
import os
import sys
import time

from smoke_session import (GRAPH_AREA, PLOT_BACKGROUND, SOFT_KEY_WIDTH, STATUS_CELL, SmokeSession,
                           traced_columns, wait_for)

# What each channel layout key reads as: its name and its arrangement.
LAYOUT_KEYS = [
    ("1 channel", "Channel 1 fills the graph area"),
    ("2 channels, one above the other", "Channel 1 in the top half, channel 2 in the bottom half"),
    ("2 channels, side by side", "Channel 1 in the left half, channel 2 in the right half"),
    ("3 channels, one above two", "Channel 1 across the top half, channels 2 and 3 side by side below it"),
    ("3 channels, one beside two",
     "Channel 1 down the left half, channels 2 and 3 one above the other at its right"),
    ("4 channels, two by two", "Channels 1 and 2 in the top half, channels 3 and 4 in the bottom half"),
]


def main():
    with SmokeSession(sys.argv[1], "main-window", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        # An autosave file of the last session turns autosave on at start.
        state = os.path.join(s.home, "State")
        os.makedirs(state)
        last = os.path.join(state, "Last.cfg")
        with open(last, "w") as f:
            f.write("[Network analyzer]\r\nChannelCount=1\r\n")
        s.accessible = True
        s.start("DemoMode", "English")

        shot = s.wait_ready()
        graph_w = shot.width - SOFT_KEY_WIDTH
        status = shot.count(STATUS_CELL, 0, shot.height - 20, graph_w, shot.height)
        assert status > 100, "status cells not found (%d pixels)" % status
        plot = shot.count(PLOT_BACKGROUND, 0, 20, graph_w, shot.height - 30)
        assert plot > 0.5 * graph_w * shot.height, "the plot's background is missing (%d pixels)" % plot

        # Channel > Allocate Channels: six keys, each read as its own layout.
        s.focus()
        s.keys("F6", "F4")

        def layout_keys():
            texts = s.key_texts()
            return all(key in texts for key in LAYOUT_KEYS)

        wait_for("the six layout keys, each with its name and arrangement, on the accessibility bus", layout_keys,
                 20)

        # Four windows: one channel in the top-left quarter.
        s.keys("F7")

        def quartered():
            shot = s.photograph("main-window-layout.png")
            w, h = shot.width - SOFT_KEY_WIDTH, shot.height
            x0, y0, x1, y1 = w // 2 + 10, h // 2 + 10, w - 10, h - 40
            area = shot.count(GRAPH_AREA, x0, y0, x1, y1)
            return area > 0.9 * (x1 - x0) * (y1 - y0)

        wait_for("the graph area beside a quarter-sized channel", quartered, 10)

        # Num Of Channel > 4: four channels sweep one after the other.
        s.keys("F3", "F5")

        def four_traces():
            shot = s.photograph("main-window-four-channels.png")
            w, h = shot.width - SOFT_KEY_WIDTH, shot.height
            quarters = [(0, 20), (w // 2, 20), (0, h // 2), (w // 2, h // 2)]
            qw, qh = w // 2, (h - 40) // 2
            return all(traced_columns(shot, x + 50, y + 30, x + qw - 30, y + qh - 40) > 0.8 * (qw - 80)
                       for x, y in quarters)

        wait_for("a trace in each of four channels", four_traces, 30)

        # Back to the root, then Stimulus; Start opens its editor. The soft-key
        # column changes with the value typed and comes back with the first one.
        def column(name):
            shot = s.photograph(name)
            return shot.region(shot.width - SOFT_KEY_WIDTH, 0, shot.width, shot.height - 30)

        s.keys("F1", "F2", "F2", "Return")
        time.sleep(0.5)
        first = column("soft-keys-start-300kHz.png")
        s.keys("F2")
        s.type_text("100")
        s.keys("Return")
        wait_for("the start value line to change", lambda: column("soft-keys-start-100MHz.png") != first, 10)
        s.keys("F2")
        s.type_text("0.3")
        s.keys("Return")
        wait_for("the start value line to come back", lambda: column("soft-keys-start-back.png") == first, 10)

        s.stop()
        # The shutdown wrote the set-up of this session over the old file.
        with open(last, "rb") as f:
            saved = f.read()
        for line in (b"ChannelLayout=5\r\n", b"ChannelCount=4\r\n", b"SaveType=1\r\n", b"[RangeView3Range]\r\n"):
            assert line in saved, "%r missing from Last.cfg" % line

        # The next start recalls it: four channels sweep without a key pressed.
        s.start("DemoMode", "English")
        wait_for("a trace in each of four recalled channels", four_traces, 30)
        s.stop()
        print("main window smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
