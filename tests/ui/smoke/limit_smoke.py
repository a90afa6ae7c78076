#!/usr/bin/env python3
"""Analysis > Limit Test with the function keys: Edit Limit Line shows the
limit grid in the strip under the channel windows, Add puts a segment in
it, typed responses and the type pick list make it an upper limit far below
the trace, and with Limit Test and Fail Sign on the plot shows the red
"Fail" sign.

usage: limit_smoke.py <zl2650 executable> [output folder]
"""
import sys

from smoke_session import SOFT_KEY_WIDTH, SmokeSession, wait_for

WHITE = (255, 255, 255)
FAIL_RED = (255, 0, 0)
STRIP = 150


def main():
    with SmokeSession(sys.argv[1], "limit", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.start("DemoMode", "English")
        s.wait_ready()
        s.focus()

        def count(name, colour, strip_only=False):
            shot = s.photograph(name)
            w = shot.width - SOFT_KEY_WIDTH
            bottom = shot.height - 30
            top = bottom - STRIP if strip_only else 0
            return shot.count(colour, 0, top, w, bottom)

        before = count("limit-before.png", WHITE, True)
        red_before = count("limit-before.png", FAIL_RED)
        s.keys("F9", "F8", "F5")  # Analysis, Limit Test, Edit Limit Line
        wait_for("the limit grid under the channels", lambda: count("limit-grid-shown.png", WHITE, True) > before + 2000,
                 10)

        s.keys("F2")  # Add: one segment at the first stimulus
        s.keys("Right", "Right")  # Begin Response
        s.keys("minus")  # opens the editor holding "-"
        s.type_text("150")
        s.keys("Return", "Right")  # End Response
        s.keys("minus")
        s.type_text("150")
        s.keys("Return", "Right", "Return")  # the type pick list
        s.keys("Down", "Down", "Return")  # Max
        s.photograph("limit-grid-edited.png")

        s.keys("F1")  # back to Limit Test: the strip goes
        s.keys("F2", "F4")  # Limit Test on, Fail Sign on
        wait_for("the red Fail sign on the plot", lambda: count("limit-fail.png", FAIL_RED) > red_before + 300, 10)

        s.stop()
        print("limit smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
