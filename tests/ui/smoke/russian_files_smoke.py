#!/usr/bin/env python3
"""Files chosen through the keys in the Russian interface: Calibration > Edit
Cal Kit > Touchstone File opens Qt's file dialog in Russian, takes a one-port
file for the shown standard, and a file that holds no network is refused in
a Russian message saying so, which leaves the key and the standard as they
were; then
Analysis > Fixture Simulator > De-Embedding refuses a file without a
two-port network in a Russian message.

usage: russian_files_smoke.py <zl2650 executable> [output folder]
"""
import os
import subprocess
import sys

from smoke_session import SmokeSession, run, wait_for

SHORT = "# MHz S RI R 50\n0.3 -1 0\n1300 -1 0\n"
GARBAGE = "# MHz S RI R 50\nno numbers here\n"
MESSAGE_TITLE = "^Quorix ZL2650$"  # the message box; the main window's title goes on


def main():
    with SmokeSession(sys.argv[1], "russian-files", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        registry = os.path.join(s.scratch, "config", "zl2650", "registry.ini")
        os.makedirs(os.path.dirname(registry))
        with open(registry, "w") as f:
            f.write("[Software\\zl2650]\nLanguage=RU\n")
        touchstone = os.path.join(s.home, "TouchStone")
        fixtures = os.path.join(s.home, "FixtureSim")
        for folder, name, text in ((touchstone, "short.s1p", SHORT), (touchstone, "garbage.s1p", GARBAGE),
                                   (fixtures, "garbage.s2p", GARBAGE)):
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        s.accessible = True
        s.title_end = r"\(Демо режим\)"
        s.start("DemoMode")
        s.wait_ready()

        def other_window(pattern):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern], env=s.env,
                                   capture_output=True, text=True)
            ids = [w for w in found.stdout.split() if int(w) != int(s.wid)]
            return ids[0] if found.returncode == 0 and ids else None

        def picture(window, name):
            shot = run(["xwd", "-silent", "-id", window], s.env).stdout
            with open(os.path.join(s.out, name), "wb") as f:
                f.write(run(["pnmtopng"], s.env, input=run(["xwdtopnm"], s.env, input=shot).stdout).stdout)

        def choose(key, name, picture_name=None):
            s.focus()
            s.keys(key)
            dialog = wait_for("the file dialog", lambda: other_window("."), 15)
            title = run(["xdotool", "getwindowname", dialog], s.env, text=True).stdout.strip()
            assert title == "Открыть", "the file dialog's title is %r" % title
            if picture_name:
                picture(dialog, picture_name)
                names = [n for n, _ in s.key_texts()]
                for label in ("Перейти к:", "Имя файла:"):
                    assert label in names, (label, names)
            run(["xdotool", "windowfocus", "--sync", dialog], s.env)
            s.type_text(name)
            s.keys("Return")
            wait_for("the file dialog to close", lambda: other_window("^Открыть$") is None, 15)

        def refused(told, picture_name):
            box = wait_for("the message refusing the file", lambda: other_window(MESSAGE_TITLE), 15)
            picture(box, picture_name)
            texts = wait_for("the message's text", lambda: [n for n, _ in s.key_texts() if told in n], 15)
            run(["xdotool", "windowfocus", "--sync", box], s.env)
            s.keys("Return")
            wait_for("the message to close", lambda: other_window(MESSAGE_TITLE) is None, 15)
            return texts

        def file_key():
            return [d for n, d in s.key_texts() if d in ("-", "short.s1p", "garbage.s1p")]

        # Calibration, Edit Cal Kit, then its Touchstone File key, for the Short.
        s.focus()
        s.keys("F5", "F9")
        wait_for("the Touchstone File key without a file", lambda: file_key() == ["-"], 15)
        s.photograph("russian-files-edit-cal-kit.png")
        choose("F10", "short.s1p", "russian-files-dialog.png")
        wait_for("the key to name the file", lambda: file_key() == ["short.s1p"], 15)

        choose("F10", "garbage.s1p")
        texts = refused("В файле нет однопортовой цепи: ", "russian-files-kit-message.png")
        assert any(t.endswith(os.path.join(touchstone, "garbage.s1p")) for t in texts), texts
        assert file_key() == ["short.s1p"], file_key()
        s.photograph("russian-files-kit-kept.png")

        # Back to the main page; Analysis, Fixture Simulator, De-Embedding,
        # then port 1's S-parameters file key.
        s.keys("F1", "F1", "F9", "F6", "F3")
        choose("F3", "garbage.s2p")
        texts = refused("В файле нет двухпортовой цепи: ", "russian-files-fixture-message.png")
        assert any(t.endswith(os.path.join(fixtures, "garbage.s2p")) for t in texts), texts
        s.stop()
        print("Russian files smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
