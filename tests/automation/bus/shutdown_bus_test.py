#!/usr/bin/python3
"""SIGTERM ends the running demo program also when a file its shutdown
writes is refused: a changed kit whose file is read-only, a read-only
autosave. Once its window was gone the program opened an error box for the
kit file that nobody could see or press, and ran on until a second signal.
Each refusal is one line on standard error naming the file, which stays as
it was; kits refused together by their folder are one line each.

usage: shutdown_bus_test.py <zl2650 executable>

As root the program runs without the right to pass over file modes, as a
user runs it.
"""
import os
import shutil
import signal
import sys
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None
SETPRIV = shutil.which("setpriv")
NO_OVERRIDE = [SETPRIV, "--inh-caps=-dac_override,-dac_read_search",
               "--bounding-set=-dac_override,-dac_read_search", "--"]


def change_kit(zl):
    ckit = zl.SCPI.SENSe(1).CORRection.COLLect.CKIT
    ckit.SELect = 3
    ckit.LABel = "changed"


class RefusedWriteAtTheEnd(unittest.TestCase):
    # (what, file in the data folder, its text, what the client does before the signal)
    CASES = [
        ("a changed kit's file", ("CalKit", "CalKit03.dat"), b"[CalKit]\r\nName=09XD47E-380 -F-\r\n", change_kit),
        ("the autosave", ("State", "Last.cfg"), b"[Network analyzer]\r\nChannelCount=1\r\n", lambda zl: None),
    ]

    def setUp(self):
        if os.geteuid() == 0 and not SETPRIV:
            self.skipTest("root passes over file modes, and setpriv to run the program without that is missing")

    def test_sigterm_ends_the_program_with_one_line_naming_the_file(self):
        for what, parts, text, act in self.CASES:
            with self.subTest(what):
                self.end_with_read_only(parts, text, act)

    def end_with_read_only(self, parts, text, act):
        run = types.SimpleNamespace()

        def prepare(env):
            run.path = os.path.join(env["ZL2650_HOME"], *parts)
            os.makedirs(os.path.dirname(run.path))
            with open(run.path, "wb") as f:
                f.write(text)
            os.chmod(run.path, 0o444)
            return NO_OVERRIDE if os.geteuid() == 0 else []

        try:
            start_demo_program(run, PROGRAM, "zl2650-shutdown-", prepare)
            wait_for("the instrument", lambda: run.zl.Ready, 60)
            act(run.zl)
            run.app.send_signal(signal.SIGTERM)
            self.assertEqual(run.app.wait(timeout=30), 0)
            run.log.flush()
            with open(os.path.join(run.scratch, "program.log"), encoding="utf-8", errors="replace") as f:
                told = [line for line in f if run.path in line]
            self.assertEqual(len(told), 1, told)
            self.assertIn("Permission denied", told[0])
            with open(run.path, "rb") as f:
                self.assertEqual(f.read(), text)
            self.assertEqual(os.stat(run.path).st_mode & 0o777, 0o444)
        finally:
            if hasattr(run, "app"):
                stop_demo_program(run)

    def end_with_closed_folder(self, name, placed, act):
        """The lines naming the data folder's `name`, which takes no new
        file, after SIGTERM; `placed` are the files put there first, which
        stay as they were."""
        run = types.SimpleNamespace()

        def prepare(env):
            run.folder = os.path.join(env["ZL2650_HOME"], name)
            os.makedirs(run.folder)
            for file, text in placed.items():
                with open(os.path.join(run.folder, file), "wb") as f:
                    f.write(text)
            os.chmod(run.folder, 0o555)
            return NO_OVERRIDE if os.geteuid() == 0 else []

        try:
            start_demo_program(run, PROGRAM, "zl2650-shutdown-", prepare)
            wait_for("the instrument", lambda: run.zl.Ready, 60)
            act(run.zl)
            run.app.send_signal(signal.SIGTERM)
            self.assertEqual(run.app.wait(timeout=30), 0)
            run.log.flush()
            with open(os.path.join(run.scratch, "program.log"), encoding="utf-8", errors="replace") as f:
                told = [line.rstrip("\n") for line in f if run.folder in line]
            self.assertEqual(sorted(os.listdir(run.folder)), sorted(placed))
            for file, text in placed.items():
                with open(os.path.join(run.folder, file), "rb") as f:
                    self.assertEqual(f.read(), text)
            return run.folder, told
        finally:
            if hasattr(run, "app"):
                os.chmod(run.folder, 0o755)
                stop_demo_program(run)

    def test_each_kit_a_closed_folder_refuses_is_its_own_line(self):
        # The folder takes no new file: every kit met the same reason, and
        # one line told it three times without naming a kit.
        kits = (3, 5, 7)

        def change_kits(zl):
            ckit = zl.SCPI.SENSe(1).CORRection.COLLect.CKIT
            for kit in kits:
                ckit.SELect = kit
                ckit.LABel = "changed %d" % kit

        folder, told = self.end_with_closed_folder("CalKit", {}, change_kits)
        self.assertEqual(len(told), len(kits), told)
        for kit in kits:
            path = os.path.join(folder, "CalKit%02d.dat" % kit)
            with self.subTest(path):
                lines = [line for line in told if line.endswith(": " + path)]
                self.assertEqual(len(lines), 1, told)
                self.assertTrue(lines[0].startswith("zl2650: "), lines[0])
                self.assertIn("(Permission denied)", lines[0])

    def test_an_autosave_a_closed_folder_refuses_names_its_file(self):
        # Told with the folder alone, the line did not say which file was lost.
        last = b"[Network analyzer]\r\nChannelCount=1\r\n"
        folder, told = self.end_with_closed_folder("State", {"Last.cfg": last}, lambda zl: None)
        self.assertEqual(told, ["zl2650: shutdown: autosave: Cannot create a file in the folder "
                                "(Permission denied): " + os.path.join(folder, "Last.cfg")])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
