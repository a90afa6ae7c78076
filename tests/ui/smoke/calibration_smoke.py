#!/usr/bin/env python3
"""A response calibration from the function keys on a virtual X screen:
Calibration > Response (Open) > Open measures the demo's reflection as the
Open standard, Apply makes it the reference, and the S11 trace, which sags
below 0 dB in mid-band, lies flat on 0 dB afterwards. Switching the
correction off shows its status cell in the warning colour. Before all
that, Calibration > Cal Kit: the page's title key names the current kit. Then Full 1-Port
Calibration with Open, Short and Load, which the demo reads alike: Apply
says why it cannot calibrate and where, and the trace stays flat.

usage: calibration_smoke.py <zl2650 executable> [output folder]
"""
import os
import subprocess
import sys
import time

from smoke_session import SOFT_KEY_WIDTH, TRACE, WARNING_CELL, SmokeSession, run, wait_for

MESSAGE_TITLE = "^Quorix ZL2650$"  # the message box; the main window's title goes on


def trace_heights(shot):
    """The mean row of the first trace's pixels in every column of the plot that holds some."""
    graph_w = shot.width - SOFT_KEY_WIDTH
    heights = []
    for x in range(80, graph_w - 60):
        rows = [y for y in range(45, shot.height - 70) if shot.pixel(x, y) == TRACE]
        if rows:
            heights.append(sum(rows) / len(rows))
    return heights


def wait_for_or_none(check, seconds):
    try:
        return wait_for("", check, seconds)
    except AssertionError:
        return None


def main():
    with SmokeSession(sys.argv[1], "calibration", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.accessible = True
        s.start("DemoMode", "English")
        s.wait_ready()

        def sagging():
            # A whole sweep: the first one may still be on its way.
            heights = trace_heights(s.photograph("calibration.png"))
            return heights if len(heights) > 500 and max(heights) - min(heights) >= 2 else None

        before = wait_for("the demo's S11 trace sagging below 0 dB", sagging, 30)

        s.focus()
        s.keys("F5", "F8")  # Calibration > Cal Kit

        def kit_title():
            texts = dict(s.key_texts())
            return texts if texts.get("Cal Kit 1") and "Cal Kit 11" in texts else None

        texts = wait_for("the kit page", kit_title, 15)
        s.photograph("calibration-kit-page.png")
        assert texts["Cal Kit"] == texts["Cal Kit 1"], \
            "the kit page's title reads %r, not the kit's name %r" % (texts["Cal Kit"], texts["Cal Kit 1"])
        s.keys("F1", "F1")  # back to the main page
        # The link settles for 3 s after it came up; a standard asked for
        # then is not measured.
        time.sleep(4)

        s.focus()
        s.keys("F5", "F3")  # Calibration > Response (Open)
        s.photograph("calibration-response-open-page.png")
        s.keys("F2")  # Open: the progress window sweeps, then closes
        s.photograph("calibration-after-open.png")

        # The Apply key comes alive only once the standard is in.
        wait_for("a live Apply key", lambda: "Apply" in s.live_keys(), 60)
        s.keys("F4")

        def flat():
            heights = trace_heights(s.photograph("calibration-applied.png"))
            return heights if len(heights) > 500 and max(heights) - min(heights) <= 1 else None

        # S11 / S11 of the Open is 1: the flat line is 0 dB, and mid-band the
        # trace before lay below it.
        after = wait_for("a flat S11 trace after Apply", flat, 30)
        level = sum(after) / len(after)
        third = len(before) // 3
        middle = before[third:2 * third]
        assert sum(middle) / len(middle) >= level + 1.5, "the trace before (rows %.1f..%.1f) did not sag below 0 dB (row %.1f)" % (
            min(before), max(before), level)

        # Back on the Calibration page, Correction switched off: the
        # "Correction Off" cell shows in the warning colour, and goes when
        # the correction is switched on again.
        def warning_pixels(name):
            shot = s.photograph(name)
            return shot.count(WARNING_CELL, 0, shot.height - 20, shot.width - SOFT_KEY_WIDTH, shot.height)

        s.keys("F1", "F2")
        wait_for("the Correction Off cell in its warning colour",
                 lambda: warning_pixels("calibration-correction-off.png") > 300, 10)
        s.keys("F2")
        wait_for("the Correction Off cell to go", lambda: warning_pixels("calibration-correction-on.png") == 0, 10)

        def message_box():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", MESSAGE_TITLE], env=s.env,
                                   capture_output=True, text=True)
            ids = [w for w in found.stdout.split() if int(w) != int(s.wid)]
            return ids[0] if found.returncode == 0 and ids else None

        def full_one_port_applied():
            # Open, Short and Load, each after the progress window of the one
            # before has closed, then Apply.
            s.focus()
            for key in ("F2", "F3", "F4"):
                s.keys(key)
                time.sleep(2)
            s.keys("F5")
            return wait_for_or_none(message_box, 10)

        s.keys("F6")  # Full 1-Port Calibration, from the Calibration page
        s.photograph("calibration-full-one-port-page.png")
        box = wait_for("the message refusing the full one-port calibration",
                       lambda: full_one_port_applied(), 90)
        s.photograph("calibration-full-one-port-refused.png")
        shot = run(["xwd", "-silent", "-id", box], s.env).stdout
        with open(os.path.join(s.out, "calibration-full-one-port-message.png"), "wb") as f:
            f.write(run(["pnmtopng"], s.env, input=run(["xwdtopnm"], s.env, input=shot).stdout).stdout)
        texts = wait_for("the message's text",
                         lambda: [n for n, _ in s.key_texts() if "Calibration not applied" in n], 15)
        assert any("the standards cannot be told apart at 0.3 MHz" in t for t in texts), texts
        run(["xdotool", "windowfocus", "--sync", box], s.env)
        s.keys("Return")
        wait_for("the message to close", lambda: message_box() is None, 15)
        # The response calibration is still in force.
        kept = wait_for("the flat S11 trace", lambda: (lambda h: h if len(h) > 500 else None)(
            trace_heights(s.photograph("calibration-kept.png"))), 15)
        assert max(kept) - min(kept) <= 1 and abs(sum(kept) / len(kept) - level) <= 1, \
            "the response calibration is gone (rows %.1f..%.1f, was %.1f)" % (min(kept), max(kept), level)
        s.stop()
        print("calibration smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
