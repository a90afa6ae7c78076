#!/usr/bin/env python3
"""Boxes that name files the program did not make, on a 1024x768 screen
with no window manager. Started with a State/Last.cfg naming sixteen network
files of 4,000 bytes each, all gone, the program tells them in a box that
lies on the screen with its buttons, each name shown by its start and its
end. System > Recall > State of files named with markup shows each name as
it is written; of a file named with 240 letters, a box on the screen with
the name's start and end, and its details, shown, still on the screen.
Each box is photographed and closed with a mouse click on OK.

usage: named_boxes_smoke.py <zl2650 executable> [output folder]
"""
import os
import subprocess
import sys

from dialogs_fit_smoke import SCREEN, Screen, on_screen
from smoke_session import SmokeSession, run, wait_for

BOX_TITLE = "^Quorix ZL2650$"  # a message box; the main window's title goes on
BIG = "<font color=red size=7>BIG<img src=pic.png width=300>.cfg"
GREEN = "<font color=green>Calibration OK<!--.cfg"
LONG = "a" * 236 + "Zend"  # 240 letters
# A state of one channel that brings no calibration.
PLAIN_STATE = "[Network analyzer]\r\nChannelCount=1\r\n"


def network_names(home):
    """Sixteen network files of 4,000 bytes, told apart by their ends:
    {path: end}."""
    folder = os.path.join(home, "FixtureSim", "")
    names = {}
    for channel in range(4):
        for port in range(2):
            for kind in ("deembedding", "embedding"):
                end = "channel%d-port%d-%s.s2p" % (channel + 1, port + 1, kind)
                names[folder + "n" * (4000 - len(folder) - len(end)) + end] = (channel, port, kind, end)
    return names


def last_cfg(names):
    sections = {}
    for path, (channel, port, kind, _) in names.items():
        key = ("DeembFile%d" if kind == "deembedding" else "EmbFile%d") % port
        sections.setdefault("RangeView%dRange" % channel, []).append("%s=%s" % (key, path))
    text = "[Network analyzer]\r\nChannelCount=1\r\n"
    for section, keys in sections.items():
        text += "[%s]\r\n%s\r\n" % (section, "\r\n".join(keys))
    return text


class Boxes:
    def __init__(self, s):
        self.s = s
        self.screen = Screen(s, "en")

    def box(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", BOX_TITLE], env=self.s.env,
                               capture_output=True, text=True)
        ids = [w for w in found.stdout.split() if int(w) != int(self.s.wid)]
        return ids[0] if found.returncode == 0 and ids else None

    def text(self, marker):
        """The box's text as it shows, read over the accessibility bus."""
        return wait_for("the box's text", lambda: [row[2] for row in self.s.widget_tree()
                                                     if row[1] == "label" and marker in row[2]], 20)[0]

    def check(self, what, picture):
        """The box on the screen with its buttons; photographed. Returns
        its X id and its buttons."""
        wid = wait_for(what, self.box, 30)
        place = self.screen.geometry(wid)
        buttons = wait_for(what + " on the accessibility bus", lambda: self.screen.buttons(place), 20)
        self.screen.photograph(wid, picture)
        assert on_screen(place), "%s at %s lies off the %dx%d screen" % (what, place, *SCREEN)
        x, y, width, height = place
        for name, (bx, by, bw, bh) in buttons.items():
            assert x <= bx and y <= by and bx + bw <= x + width and by + bh <= y + height, \
                "%s: the button %r at %s lies outside the box %s" % (what, name, (bx, by, bw, bh), place)
        assert "OK" in buttons, "%s: no OK among %s" % (what, sorted(buttons))
        return wid, buttons

    def close(self, wid, buttons):
        self.screen.click_at(buttons["OK"])
        wait_for("the box to close", lambda: wid not in self.screen.windows(), 20)

    def recall(self, key, name):
        """System > Recall > `key`, the file named in the dialog. The keys
        go back to the Main Menu first (F1 does nothing there)."""
        before = set(self.screen.windows())
        self.s.focus()
        self.s.keys("F1", "F1", "F11", "F9", key)
        dialog = wait_for("the file dialog", lambda: [w for w in self.screen.windows() if w not in before], 20)[-1]
        run(["xdotool", "windowfocus", "--sync", dialog], self.s.env)
        run(["xdotool", "type", "--delay", "20", name], self.s.env)
        self.s.keys("Return")
        wait_for("the file dialog to close", lambda: dialog not in self.screen.windows(), 20)


def main():
    out = sys.argv[2] if len(sys.argv) > 2 else None
    with SmokeSession(sys.argv[1], "named-boxes", out, screen="%dx%d" % SCREEN) as s:
        state = os.path.join(s.home, "State")
        os.makedirs(state)
        names = network_names(s.home)
        for name, text in (("Last.cfg", last_cfg(names)), (BIG, "no state here\n"), (GREEN, PLAIN_STATE),
                           (LONG + ".cfg", "no state here either\n")):
            with open(os.path.join(state, name), "w") as f:
                f.write(text)
        s.accessible = True
        s.start("DemoMode", "English")
        boxes = Boxes(s)

        wid, buttons = boxes.check("the box naming sixteen network files", "networks")
        lines = boxes.text("could not be read").split("\n")
        assert len(lines) == 17, lines
        for path, (_, _, _, end) in names.items():
            assert [line for line in lines if line.startswith(path[:40]) and line.endswith(end)], \
                "no line shows the start and the end of " + end
        boxes.close(wid, buttons)
        s.wait_ready()

        boxes.recall("F2", BIG)
        wid, buttons = boxes.check("the error naming " + BIG, "markup-error")
        shown = boxes.text("is not a state file")
        assert shown == os.path.join(state, BIG) + " is not a state file", shown
        boxes.close(wid, buttons)

        # State and Calibration.
        boxes.recall("F4", GREEN)
        wid, buttons = boxes.check("the warning naming " + GREEN, "markup-warning")
        shown = boxes.text("Calibration OK")
        assert shown == "The file %s brings no calibration correction." % os.path.join(state, GREEN), shown
        boxes.close(wid, buttons)

        boxes.recall("F2", LONG + ".cfg")
        wid, buttons = boxes.check("the error naming a file of 240 letters", "long-name-error")
        shown = boxes.text("is not a state file")
        assert "\n" not in shown and "\u2026" in shown, shown
        assert shown.startswith(os.path.join(state, "aaaa")) and shown.endswith("aaZend.cfg is not a state file"), \
            shown
        details = [name for name in buttons if name.startswith("Show Details")]
        assert details, "no details among %s" % sorted(buttons)
        boxes.screen.click_at(buttons[details[0]])
        wait_for("the details", lambda: [row for row in s.widget_tree() if row[3] and LONG in row[3]], 20)
        wid, buttons = boxes.check("the error with its details", "long-name-details")
        boxes.close(wid, buttons)
        s.stop()
    print("named boxes smoke test passed; pictures in " + s.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
