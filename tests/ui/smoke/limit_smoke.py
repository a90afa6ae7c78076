#!/usr/bin/env python3
"""Analysis > Limit Test with the function keys: Edit Limit Line shows the
limit grid in the strip under the channel windows, Add puts a segment in
it, typed responses and the type pick list make it an upper limit far below
the trace; Restore Limit Table with a file of random bytes tells that the
file is no limit table and leaves the table as it was; with Limit Test and
Fail Sign on the plot shows the red "Fail" sign.

usage: limit_smoke.py <zl2650 executable> [output folder]
"""
import os
import random
import subprocess
import sys

from smoke_session import SOFT_KEY_WIDTH, SmokeSession, run, wait_for

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "automation", "python")
# The active trace's limit table as the bus gives it, through Debian's
# Python that has the dbus module.
LIMIT_TABLE = "import zl2650; print(list(zl2650.connect().SCPI.CALCulate(1).SELected.LIMit.DATA))"

WHITE = (255, 255, 255)
FAIL_RED = (255, 0, 0)
STRIP = 150
MESSAGE_TITLE = "^Quorix ZL2650$"  # the message box; the main window's title goes on


def main():
    with SmokeSession(sys.argv[1], "limit", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        folder = os.path.join(s.home, "Limit")
        os.makedirs(folder)
        noise = os.path.join(folder, "noise.lim")
        with open(noise, "wb") as f:
            f.write(bytes(random.Random(2650).randrange(256) for _ in range(3000)))
        s.accessible = True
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

        def other_window(pattern):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern], env=s.env,
                                   capture_output=True, text=True)
            ids = [w for w in found.stdout.split() if int(w) != int(s.wid)]
            return ids[0] if found.returncode == 0 and ids else None

        def limit_table():
            out = run(["/usr/bin/python3", "-c", LIMIT_TABLE], dict(s.env, PYTHONPATH=CLIENT), text=True).stdout
            return [float(x) for x in out.strip(" []\n").split(",")]

        table = limit_table()
        assert len(table) == 6 and table[1] == 1 and table[4:] == [-150, -150], table  # one upper limit
        s.keys("F6")  # Restore Limit Table: the file dialog in the folder Limit
        dialog = wait_for("the file dialog", lambda: other_window("."), 15)
        run(["xdotool", "windowfocus", "--sync", dialog], s.env)
        s.type_text("noise.lim")
        s.keys("Return")
        box = wait_for("the message on the file of random bytes", lambda: other_window(MESSAGE_TITLE), 15)
        shot = run(["xwd", "-silent", "-id", box], s.env).stdout
        with open(os.path.join(s.out, "limit-noise-message.png"), "wb") as f:
            f.write(run(["pnmtopng"], s.env, input=run(["xwdtopnm"], s.env, input=shot).stdout).stdout)
        texts = wait_for("the message's text", lambda: [n for n, _ in s.key_texts() if "noise.lim" in n], 15)
        assert noise + " is not a limit table" in texts, texts
        run(["xdotool", "windowfocus", "--sync", box], s.env)
        s.keys("Return")
        wait_for("the message to close", lambda: other_window(MESSAGE_TITLE) is None, 15)
        s.photograph("limit-grid-kept.png")
        assert limit_table() == table, limit_table()
        s.focus()

        s.keys("F1")  # back to Limit Test: the strip goes
        s.keys("F2", "F4")  # Limit Test on, Fail Sign on
        wait_for("the red Fail sign on the plot", lambda: count("limit-fail.png", FAIL_RED) > red_before + 300, 10)

        s.stop()
        print("limit smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
