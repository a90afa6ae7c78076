#!/usr/bin/env python3
"""Analysis > Fixture Simulator with the function keys: Port ZConversion
goes on, Port1 Z0 is typed into its editor, and the channel's title line
shows the conversion; then De-Embedding of port 1 takes a network from the
file dialog, and a file without a network shows a message naming it while
the title keeps its de-embedding tag. A state stored then, recalled through
System > Recall > State once the network file is gone, shows a message
naming the file, and De-Embedding reads off in its key and in the title.
Started with that state as its autosave file, the program names the file
once it has started, and its exit stores the name again.

usage: fixture_smoke.py <zl2650 executable> [output folder]
"""
import os
import re
import subprocess
import sys

from smoke_session import SOFT_KEY_WIDTH, SmokeSession, run, wait_for

TITLE_ROWS = (20, 48)  # the channel's title line below the window's caption
PAD = "# MHz S RI R 50\n0.3 0 0 0.5 0 0.5 0 0 0\n1300 0 0 0.5 0 0.5 0 0 0\n"
GARBAGE = "# MHz S RI R 50\nno numbers here\n"
MESSAGE_TITLE = "^Quorix ZL2650$"  # the message box; the main window's title goes on
CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "automation", "python")
# Through Debian's Python that has the dbus module.
STORE_STATE = "import zl2650; zl2650.connect().SCPI.MMEMory.STORe.STATe('fixture')"


def main():
    with SmokeSession(sys.argv[1], "fixture", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        folder = os.path.join(s.home, "FixtureSim")
        os.makedirs(folder)
        for name, text in (("pad.s2p", PAD), ("garbage.s2p", GARBAGE)):
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        s.accessible = True
        s.start("DemoMode", "English")
        s.wait_ready()

        def title(name):
            # Clear of the soft-key column, whose top key shades with the focus.
            shot = s.photograph(name)
            return shot.region(0, TITLE_ROWS[0], shot.width - SOFT_KEY_WIDTH - 10, TITLE_ROWS[1])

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
        converted = wait_for("the title line to show the conversion",
                             lambda: title("fixture-title-after.png") != before and title("fixture-title-after.png"),
                             10)
        s.photograph("fixture-port-zconversion-75.png")

        def other_window(pattern):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern], env=s.env,
                                   capture_output=True, text=True)
            ids = [w for w in found.stdout.split() if int(w) != int(s.wid)]
            return ids[0] if found.returncode == 0 and ids else None

        def choose_file(name):
            # The S-parameters file key of port 1 opens the file dialog in FixtureSim.
            s.focus()
            s.keys("F3")
            dialog = wait_for("the file dialog", lambda: other_window("."), 15)
            run(["xdotool", "windowfocus", "--sync", dialog], s.env)
            s.type_text(name)
            s.keys("Return")

        def close(box):
            run(["xdotool", "windowfocus", "--sync", box], s.env)
            s.keys("Return")
            wait_for("the message to close", lambda: other_window(MESSAGE_TITLE) is None, 15)

        # Back to Fixture Simulator, then De-Embedding.
        s.keys("F1", "F3")
        column("fixture-deembedding.png")
        choose_file("pad.s2p")
        s.focus()
        s.keys("F2")
        tagged = wait_for("the title line to show de-embedding",
                          lambda: title("fixture-title-deembedded.png") != converted
                          and title("fixture-title-deembedded.png"), 15)

        choose_file("garbage.s2p")
        box = wait_for("the message on the file without a network", lambda: other_window(MESSAGE_TITLE), 15)
        shot = run(["xwd", "-silent", "-id", box], s.env).stdout
        with open(os.path.join(s.out, "fixture-garbage-message.png"), "wb") as f:
            f.write(run(["pnmtopng"], s.env, input=run(["xwdtopnm"], s.env, input=shot).stdout).stdout)
        texts = wait_for("the message's text", lambda: [n for n, _ in s.key_texts() if "garbage.s2p" in n], 15)
        assert any(os.path.join(folder, "garbage.s2p") in t for t in texts), texts
        close(box)
        assert title("fixture-title-kept.png") == tagged, "the title lost its de-embedding tag"

        run(["/usr/bin/python3", "-c", STORE_STATE], dict(s.env, PYTHONPATH=CLIENT))
        pad = os.path.join(folder, "pad.s2p")
        os.rename(pad, pad + ".away")
        s.focus()
        # Back to the main page, then System > Recall > State.
        s.keys("F1", "F1", "F1", "F11", "F9", "F2")
        dialog = wait_for("the file dialog", lambda: other_window("."), 15)
        run(["xdotool", "windowfocus", "--sync", dialog], s.env)
        s.type_text("fixture.cfg")
        s.keys("Return")
        box = wait_for("the message on the network file that is gone", lambda: other_window(MESSAGE_TITLE), 15)
        texts = wait_for("the message's text", lambda: [n for n, _ in s.key_texts() if "could not be read" in n], 15)
        assert len(texts) == 1 and texts[0].endswith(":\n" + pad), texts
        close(box)
        # Back to the main page, then Analysis > Fixture Simulator > De-Embedding.
        s.focus()
        s.keys("F1", "F1", "F9", "F6", "F3")
        keys = wait_for("the De-Embedding page", lambda: [k for k in s.key_texts() if k[0] == "Port 1"], 15)
        assert keys == [("Port 1", "OFF")], keys
        wait_for("the title line without de-embedding", lambda: title("fixture-title-recalled.png") == converted, 15)
        s.stop()

        # That state as the autosave file, the network file still gone: the
        # start names it once it has started, and its exit stores the name.
        state = os.path.join(s.home, "State")
        last = os.path.join(state, "Last.cfg")
        with open(os.path.join(state, "fixture.cfg"), "rb") as f:
            stored = f.read()
        named = re.search(rb"\r\nDeembFile0=[^\r]*pad\.s2p\r\n", stored)
        assert named, "the stored state names no network file"
        with open(last, "wb") as f:
            f.write(stored)
        s.start("DemoMode", "English")
        box = wait_for("the message on the network file that is gone at the start",
                       lambda: other_window(MESSAGE_TITLE), 30)
        texts = wait_for("the message's text", lambda: [n for n, _ in s.key_texts() if "could not be read" in n], 15)
        assert len(texts) == 1 and texts[0].endswith(":\n" + pad), texts
        close(box)
        s.stop()
        with open(last, "rb") as f:
            saved = f.read()
        assert named.group(0) in saved, "Last.cfg lost the network file's name"
        print("fixture smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
