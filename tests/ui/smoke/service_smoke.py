#!/usr/bin/env python3
"""Service mode with the function keys: Service > Power Calibration shows
the sensor state "Not Ready", before and after a press that finds no
sensor library; Service > Synthesizer opens the synthesizer dialog, Escape leaves it open, its Cancel button closes it;
then System > Reference Offset shows the measured reference (its keys are
read over the accessibility bus), switches the offset on and takes a typed
reference.

usage: service_smoke.py <zl2650 executable> [output folder]
"""
import subprocess
import sys
import time

from smoke_session import SOFT_KEY_WIDTH, WARNING_CELL, SmokeSession, run, wait_for

DIALOG_TITLE = "Параметры синтезаторов, модель ZL2650"


def main():
    with SmokeSession(sys.argv[1], "service", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.accessible = True
        s.start("EnableService", "DemoMode", "English")
        s.wait_ready()

        def dialog():
            found = subprocess.run(["xdotool", "search", "--name", DIALOG_TITLE], env=s.env,
                                   capture_output=True, text=True)
            ids = found.stdout.split()
            return ids[0] if found.returncode == 0 and ids else None

        def column(name):
            shot = s.photograph(name)
            return shot.region(shot.width - SOFT_KEY_WIDTH, 0, shot.width, shot.height - 30)

        s.focus()
        # Service, then Synthesizer.
        s.keys("F12")
        column("service-page.png")

        def key(name, value):
            return lambda: (name, value) in s.key_texts()

        # Power Calibration; Sensor State, pressed, cannot connect.
        s.keys("F2")
        wait_for("Sensor State Not Ready", key("Sensor State", "Not Ready"), 15)
        s.keys("F3")
        time.sleep(1)
        wait_for("Sensor State Not Ready after the press", key("Sensor State", "Not Ready"), 15)
        column("service-power-calibration.png")
        s.keys("F1")  # back to Service
        s.keys("F6")
        wid = wait_for("the synthesizer dialog", dialog, 15)
        run(["xdotool", "windowfocus", "--sync", wid], s.env)
        shot = run(["xwd", "-silent", "-id", wid], s.env).stdout
        with open(s.out + "/service-synthesizer-dialog.png", "wb") as f:
            f.write(run(["pnmtopng"], s.env, input=run(["xwdtopnm"], s.env, input=shot).stdout).stdout)
        s.keys("Escape")
        assert dialog() is not None, "Escape closed the synthesizer dialog"
        # From the first edit backwards to the last button, "Cancel".
        s.keys("shift+Tab", "space")
        wait_for("the dialog to close", lambda: dialog() is None, 15)

        # Back to the main page, then System > Reference Offset.
        s.focus()
        before = column("service-before-reference.png")
        s.keys("F1", "F11", "F4")
        wait_for("the reference offset page", lambda: column("service-reference-offset.png") != before, 10)
        wait_for("Reference Offset OFF", key("Reference Offset", "OFF"), 15)
        wait_for("Measured Ref. 10000000 Hz", key("Measured Ref.", "10000000 Hz"), 15)
        s.keys("F2")
        wait_for("Reference Offset ON", key("Reference Offset", "ON"), 15)
        # The status bar's "Ref. Offset" warning cell.
        shot = s.photograph("service-reference-on.png")
        assert shot.count(WARNING_CELL, 0, shot.height - 20, shot.width, shot.height) > 200, \
            "no warning cell while the reference offset is on"
        # The measured reference typed into its editor.
        s.keys("F3")
        s.type_text("10000050")
        s.keys("Return")
        wait_for("Measured Ref. 10000050 Hz", key("Measured Ref.", "10000050 Hz"), 15)
        column("service-reference-typed.png")
        s.stop()
        print("service smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
