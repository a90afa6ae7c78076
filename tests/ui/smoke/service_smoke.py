#!/usr/bin/env python3
"""Service mode with the function keys: Service > Synthesizer opens the
synthesizer dialog, Escape leaves it open, its Cancel button closes it;
then System > Reference Offset shows the measured reference.

usage: service_smoke.py <zl2650 executable> [output folder]
"""
import subprocess
import sys

from smoke_session import SOFT_KEY_WIDTH, SmokeSession, run, wait_for

DIALOG_TITLE = "Параметры синтезаторов, модель ZL2650"


def main():
    with SmokeSession(sys.argv[1], "service", sys.argv[2] if len(sys.argv) > 2 else None) as s:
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
        s.stop()
        print("service smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
