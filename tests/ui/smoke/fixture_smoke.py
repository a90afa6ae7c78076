#!/usr/bin/env python3
"""Analysis > Fixture Simulator > Port ZConversion with the function keys:
the switch goes on, Port1 Z0 is typed into its editor, and the channel's
title line shows the conversion.

usage: fixture_smoke.py <zl2650 executable> [output folder]
"""
import sys

from smoke_session import SOFT_KEY_WIDTH, SmokeSession, wait_for

TITLE_ROWS = (20, 48)  # the channel's title line below the window's caption


def main():
    with SmokeSession(sys.argv[1], "fixture", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.start("DemoMode", "English")
        s.wait_ready()

        def title(name):
            shot = s.photograph(name)
            return shot.region(0, TITLE_ROWS[0], shot.width - SOFT_KEY_WIDTH, TITLE_ROWS[1])

        def column(name):
            shot = s.photograph(name)
            return shot.region(shot.width - SOFT_KEY_WIDTH, 0, shot.width, shot.height - 30)

        before = title("fixture-title-before.png")
        s.focus()
        # Analysis, Fixture Simulator, Port ZConversion, then its switch.
        s.keys("F9", "F6")
        column("fixture-page.png")
        s.keys("F2")
        off = column("fixture-port-zconversion-off.png")
        s.keys("F2")
        wait_for("the switch's value line", lambda: column("fixture-port-zconversion-on.png") != off, 10)
        s.keys("F3")
        s.type_text("75")
        s.keys("Return")
        wait_for("the title line to show the conversion", lambda: title("fixture-title-after.png") != before, 10)
        s.photograph("fixture-port-zconversion-75.png")
        s.stop()
        print("fixture smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
