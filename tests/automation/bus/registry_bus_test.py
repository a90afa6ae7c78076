#!/usr/bin/python3
"""The running demo program with a large registry.ini: its start reads the
file once, a standard measured with the kit the file names neither reads
nor writes it again, and one measured with another kit changes the kit
number in its line keeping every other line, also one that another
program changed while the program ran. SIGTERM during the start ends the program.
The program killed during a kit write leaves nothing beside the file once it
has started again.

usage: registry_bus_test.py <zl2650 executable>

The file holds the kit number and many other keys in the program's own
section, the shape that once cost a table of all its keys on every read.
What the program reads and writes is taken from its /proc/<pid>/io.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import dbus

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
from automation_bus_test import fresh_folders, name_owner, start_demo_program, stop_demo_program, wait_for  # noqa: E402
import zl2650  # noqa: E402

PROGRAM = None
KEYS = 2_000_000  # 28 MB


def keys():
    return b"".join(b"Key%07d=1\r\n" % k for k in range(KEYS))


def registry_text(last=b"x=1\r\n"):
    return b"[Software\\zl2650]\r\nCalKitNumber=5\r\n" + keys() + b"\r\n[Last]\r\n" + last + b"\r\n"


def place_registry(env, text):
    """The program's per-user registry.ini, holding `text`: its path."""
    folder = os.path.join(env["XDG_CONFIG_HOME"], "zl2650")
    os.makedirs(folder)
    path = os.path.join(folder, "registry.ini")
    with open(path, "wb") as f:
        f.write(text)
    return path


def let_settle(path):
    """Until the file lies there as a user's does: a store of a file changed
    within the file system's clock tick is not kept."""
    st = os.stat(path)
    whole_seconds = st.st_mtime_ns % 10**9 == 0 or st.st_ctime_ns % 10**9 == 0
    time.sleep(3.1 if whole_seconds else 0.3)


class LargeRegistry(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        def prepare(env):
            cls.path = place_registry(env, registry_text())
            cls.size = os.path.getsize(cls.path)
            let_settle(cls.path)
        start_demo_program(cls, PROGRAM, "zl2650-registry-", prepare)
        cls.read_by_the_start = cls.io()["rchar"]
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        cls.corr = cls.zl.SCPI.SENSe(1).CORRection
        cls.corr.COLLect.METHod.RESPonse.OPEN(1)

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    @classmethod
    def io(cls):
        with open("/proc/%d/io" % cls.app.pid) as f:
            return {name.rstrip(":"): int(value) for name, value in (line.split() for line in f)}

    def test_the_start_reads_the_file_once(self):
        # Four values are read; all else the start reads is a few megabytes.
        self.assertLess(self.read_by_the_start, 1.5 * self.size)

    def test_a_measurement_with_the_kit_the_file_names_leaves_it_alone(self):
        self.assertEqual(self.corr.COLLect.CKIT.SELect, 6)
        inode = os.stat(self.path).st_ino
        before = self.io()
        self.corr.COLLect.ACQuire.OPEN(1)
        after = self.io()
        self.assertLess(after["rchar"] - before["rchar"], self.size / 2)
        self.assertLess(after["wchar"] - before["wchar"], self.size / 2)
        self.assertEqual(os.stat(self.path).st_ino, inode)

    def test_another_kit_is_written_keeping_every_line_and_another_programs_change(self):
        # Another program changes a line of the file while the program runs.
        changed = registry_text(b"x=2\r\n")
        with open(self.path + ".new", "wb") as f:
            f.write(changed)
        os.rename(self.path + ".new", self.path)
        ckit = self.corr.COLLect.CKIT
        ckit.SELect = 3
        try:
            self.corr.COLLect.ACQuire.OPEN(1)
            with open(self.path, "rb") as f:
                written = f.read()
            expected = changed.replace(b"[Software\\zl2650]\r\nCalKitNumber=5\r\n",
                                       b"[Software\\zl2650]\r\nCalKitNumber=2\r\n")
            self.assertTrue(written == expected, "the file differs from byte %d on" % next(
                (i for i, (a, b) in enumerate(zip(written, expected)) if a != b), min(len(written), len(expected))))
        finally:
            ckit.SELect = 6
            self.corr.COLLect.ACQuire.OPEN(1)


class TerminatedDuringTheStart(unittest.TestCase):
    """SIGTERM while the program creates its objects, just after it read the
    large file: it ends as at any other time, with 0."""

    def test_sigterm_while_the_objects_are_created_ends_the_program(self):
        scratch = tempfile.mkdtemp(prefix="zl2650-registry-term-")
        env = fresh_folders(scratch)
        folder = os.path.join(env["XDG_CONFIG_HOME"], "zl2650")
        os.makedirs(folder)
        with open(os.path.join(folder, "registry.ini"), "wb") as f:
            f.write(registry_text())
        size = os.path.getsize(os.path.join(folder, "registry.ini"))
        app = subprocess.Popen([PROGRAM, "DemoMode", "English"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            def read_so_far():
                with open("/proc/%d/io" % app.pid) as f:
                    return int(next(line.split()[1] for line in f if line.startswith("rchar:")))
            wait_for("the file read", lambda: app.poll() is not None or read_so_far() >= size, 60)
            app.send_signal(signal.SIGTERM)
            self.assertEqual(app.wait(timeout=30), 0)
        finally:
            if app.poll() is None:
                app.kill()
                app.wait()
            shutil.rmtree(scratch, ignore_errors=True)


class KilledDuringAKitWrite(unittest.TestCase):
    """The program killed with SIGKILL while a standard measured with another
    kit writes the kit number into the large registry.ini: the file stays
    whole, and the write's temporary file, left beside it, is gone once the
    program has started again."""

    def start(self, env):
        self.app = subprocess.Popen([PROGRAM, "DemoMode", "English"], env=env, stdout=self.log,
                                    stderr=subprocess.STDOUT)
        wait_for("the program's bus name", lambda: self.app.poll() is None and name_owner(self.bus), 60)
        return zl2650.connect(self.bus)

    def stop(self):
        if self.app is not None:
            if self.app.poll() is None:
                self.app.kill()
            self.app.wait()

    def others(self):
        return sorted(name for name in os.listdir(self.folder) if name != "registry.ini")

    def kill_during_a_kit_write(self, env, kit):
        """What stands beside registry.ini after the program was killed once a
        kit write was seen under way; nothing where it was over first."""
        zl = self.start(env)
        wait_for("the instrument", lambda: zl.Ready, 60)
        corr = zl.SCPI.SENSe(1).CORRection
        corr.COLLect.METHod.RESPonse.OPEN(1)
        corr.COLLect.CKIT.SELect = kit
        app = self.app

        def kill_once_under_way():
            while app.poll() is None:
                if self.others():
                    app.kill()
                    return
                time.sleep(0.001)
        killer = threading.Thread(target=kill_once_under_way)
        killer.start()
        try:
            corr.COLLect.ACQuire.OPEN(1)
        except dbus.exceptions.DBusException:
            pass  # no answer from a killed program
        finally:
            self.stop()
            killer.join()
        return self.others()

    def test_what_the_killed_write_left_goes_at_the_next_start(self):
        scratch = tempfile.mkdtemp(prefix="zl2650-registry-kill-")
        self.app = None
        self.log = open(os.path.join(scratch, "program.log"), "w")
        self.bus = dbus.SessionBus()
        try:
            env = fresh_folders(scratch)
            path = place_registry(env, registry_text())
            self.folder = os.path.dirname(path)
            left = []
            # A write over before it was seen is tried again.
            for kit in (1, 2, 3, 4, 5):
                left = self.kill_during_a_kit_write(env, kit)
                if left:
                    break
            self.assertTrue(left, "no kit write was met under way")
            with open(path, "rb") as f:
                whole = re.sub(rb"CalKitNumber=\d+", b"CalKitNumber=5", f.read(), count=1) == registry_text()
            self.assertTrue(whole, "registry.ini is not whole")

            self.start(env)
            self.assertEqual(self.others(), [])
            self.stop()
        finally:
            self.stop()
            self.log.close()
            shutil.rmtree(scratch, ignore_errors=True)


# Another program that writes registry.ini whole: each version carries its
# next edit, and before each rename it looks for its last one in the file.
OTHER_PROGRAM = r"""
import os, sys, time
path, stop = sys.argv[1], sys.argv[2]
edit, lost = 0, 0
while not os.path.exists(stop):
    with open(path, "rb") as f:
        if b"Edit=%d\r\n" % edit not in f.read():
            lost += 1
    edit += 1
    with open(path + ".other", "wb") as f:
        f.write(b"[Other]\r\nEdit=%d\r\n" % edit)
    os.rename(path + ".other", path)
    time.sleep(0.003)
print(edit, lost)
"""


class AnotherProgramRenamingItsVersionsIn(unittest.TestCase):
    """Another program renames a new version of registry.ini into place every
    few milliseconds while standards are measured with one kit and another,
    each measurement writing the kit number: a write built on an older
    version put it back now and then. No edit of the other program is lost,
    and once it has stopped the next measurement stores the kit number on
    top of its last version."""

    @classmethod
    def setUpClass(cls):
        def prepare(env):
            cls.path = place_registry(env, b"[Other]\r\nEdit=0\r\n")
        start_demo_program(cls, PROGRAM, "zl2650-registry-loop-", prepare)
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        cls.corr = cls.zl.SCPI.SENSe(1).CORRection
        cls.corr.COLLect.METHod.RESPonse.OPEN(1)

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def measure_with_kit(self, kit):
        self.corr.COLLect.CKIT.SELect = kit
        self.corr.COLLect.ACQuire.OPEN(1)

    def test_no_edit_of_the_other_program_is_lost(self):
        stop = os.path.join(self.scratch, "stop")
        other = subprocess.Popen([sys.executable, "-c", OTHER_PROGRAM, self.path, stop], stdout=subprocess.PIPE)
        try:
            for n in range(30):
                self.measure_with_kit(3 + n % 2)
        finally:
            with open(stop, "w"):
                pass
            out, _ = other.communicate(timeout=30)
        edits, lost = map(int, out.split())
        self.assertEqual(other.returncode, 0)
        self.assertEqual(lost, 0, "of %d edits" % edits)

        self.measure_with_kit(5)
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), b"[Other]\r\nEdit=%d\r\n[Software\\zl2650]\r\nCalKitNumber=4\r\n" % edits)


def main():
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if "XDG_DATA_HOME" not in os.environ or "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("needs a private session bus and XDG_DATA_HOME (run it through test.sh)", file=sys.stderr)
        return 1
    loader = unittest.TestLoader()
    suite = unittest.TestSuite([loader.loadTestsFromTestCase(LargeRegistry),
                                loader.loadTestsFromTestCase(AnotherProgramRenamingItsVersionsIn),
                                loader.loadTestsFromTestCase(TerminatedDuringTheStart),
                                loader.loadTestsFromTestCase(KilledDuringAKitWrite)])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
